# The stages of the test command, each one CTest entry of the plain tree: a script that builds
# a tree of its own and runs that tree's tests with CTest (tests/stage.sh), so that a failure in
# it names the test, and whose inner results join the closing line. A stage that fails to build
# fails its entry. They take the whole machine: none runs beside another test.
#
# A new stage: a script that sources tests/stage.sh, calls stage_begin with its name, builds
# its tree and ends with stage_ctest; then one line here, e.g.
#   tovik_stage(NAME LABEL LABEL TIMEOUT SECONDS COMMAND bash ${PROJECT_SOURCE_DIR}/tests/NAME/run.sh)
# (tests/machine registers its entry itself: it builds nothing of its own tree.)
function(tovik_stage name)
  cmake_parse_arguments(S "" "LABEL;TIMEOUT" "COMMAND" ${ARGN})
  add_test(NAME stage_${name} COMMAND ${S_COMMAND})
  set_tests_properties(stage_${name} PROPERTIES
    LABELS ${S_LABEL} TIMEOUT ${S_TIMEOUT} RUN_SERIAL ON
    ENVIRONMENT "TOVIK_JUNIT_DIR=${CMAKE_BINARY_DIR}/junit;TOVIK_LINUX_BUILD=${CMAKE_BINARY_DIR};TOVIK_WERROR=${TOVIK_WERROR}")
endfunction()

set(src ${PROJECT_SOURCE_DIR})
# The format check builds nothing and takes seconds: a quick test like the others.
add_test(NAME format COMMAND bash ${src}/tests/check-format.sh)
set_tests_properties(format PROPERTIES LABELS quick TIMEOUT 180)
tovik_stage(asan LABEL sanitizer TIMEOUT 5400 COMMAND bash ${src}/tests/run-sanitizers.sh asan)
tovik_stage(tsan LABEL sanitizer TIMEOUT 2700 COMMAND bash ${src}/tests/run-sanitizers.sh tsan)
tovik_stage(fuzz LABEL fuzz TIMEOUT 2700 COMMAND bash ${src}/tests/run-fuzz.sh)
tovik_stage(windows LABEL wine TIMEOUT 5400 COMMAND bash ${src}/tests/windows/run.sh)
tovik_stage(package LABEL package TIMEOUT 1800 COMMAND bash ${src}/packaging/check.sh ${CMAKE_BINARY_DIR})
