# The virtual display reading frames back to back against the plain read loop in the same run.
add_executable(bench_display_flood ${CMAKE_CURRENT_LIST_DIR}/display_flood.cpp
                                   ${CMAKE_CURRENT_LIST_DIR}/pty_flood.cpp)
target_link_libraries(bench_display_flood PRIVATE tovik_display_app tovik_test_support)
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/display_flood.cpp PROPERTIES SKIP_AUTOUIC ON)
