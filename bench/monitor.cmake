# The monitor's benchmarks: the dump against xxd, and lines through the real terminal window.
add_executable(bench_hexdump ${CMAKE_CURRENT_LIST_DIR}/monitor_hexdump.cpp)
target_link_libraries(bench_hexdump PRIVATE tovik_monitor_core)

add_executable(bench_terminal ${CMAKE_CURRENT_LIST_DIR}/monitor_terminal.cpp)
target_link_libraries(bench_terminal PRIVATE tovik_monitor)

add_executable(bench_terminal_refresh ${CMAKE_CURRENT_LIST_DIR}/monitor_refresh.cpp)
target_link_libraries(bench_terminal_refresh PRIVATE tovik_monitor Qt6::Test)
