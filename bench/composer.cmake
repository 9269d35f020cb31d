# The composer's send path (frame text, escapes, code page 1250) against plain copies.
add_executable(bench_composer ${CMAKE_CURRENT_LIST_DIR}/composer_frame.cpp)
target_link_libraries(bench_composer PRIVATE tovik_composer_core tovik_common_qt)

# The repeat's slots on a real pty against a bare thread keeping the same slots.
add_executable(bench_repeat_drift ${CMAKE_CURRENT_LIST_DIR}/repeat_drift.cpp)
target_link_libraries(bench_repeat_drift PRIVATE tovik_mainwindow tovik_test_support)
tovik_add_version(bench_repeat_drift)
