# The port component's receive throughput against a plain read loop on a pty pair.
add_executable(serial_pty_bench ${CMAKE_CURRENT_LIST_DIR}/serial_pty_bench.cpp
                                ${CMAKE_CURRENT_LIST_DIR}/pty_flood.cpp)
target_link_libraries(serial_pty_bench PRIVATE tovik_serial_core tovik_test_support)
