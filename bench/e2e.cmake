# The receive path of the whole program: a pty flood into the running main window with its
# terminal shown, against the plain read loop in the same run.
add_executable(bench_e2e_flood ${CMAKE_CURRENT_LIST_DIR}/e2e_flood.cpp
                               ${CMAKE_CURRENT_LIST_DIR}/pty_flood.cpp)
target_link_libraries(bench_e2e_flood PRIVATE tovik_mainwindow tovik_test_support)
# Label6 shows the executable's own version, as in the program.
tovik_add_version(bench_e2e_flood)

# The real program at real line rates: CPU per MB against a plain read loop at the same pace.
add_executable(bench_paced_receive ${CMAKE_CURRENT_LIST_DIR}/paced_receive.cpp
                                   ${CMAKE_CURRENT_LIST_DIR}/pty_flood.cpp)
target_link_libraries(bench_paced_receive PRIVATE tovik_test_support)
