# The composer's send path (frame text, escapes, code page 1250) against plain copies.
add_executable(bench_composer ${PROJECT_SOURCE_DIR}/composer/bench/FrameBench.cpp)
target_link_libraries(bench_composer PRIVATE tovik_composer_core tovik_common_qt)
