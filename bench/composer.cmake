# The composer's send path (frame text, escapes, code page 1250) against plain copies.
add_executable(bench_composer ${CMAKE_CURRENT_LIST_DIR}/composer_frame.cpp)
target_link_libraries(bench_composer PRIVATE tovik_composer_core tovik_common_qt)
