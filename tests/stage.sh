# Sourced by the stage scripts (tests/stages.cmake registers them with CTest): the stage's tree
# configured as the plain one is (warnings as errors when it is), and its tests run by CTest,
# whose JUnit file the test command's closing line adds up.
#
#   stage_begin NAME            drops the stage's results of an earlier run, so that a stage
#                               that fails before its tests leaves none behind
#   stage_cmake_args            prints the configure options every stage tree takes
#   stage_ctest TREE [ARGS...]  the tree's tests (ARGS go to ctest); fails when one fails; run
#                               through the command in the array stage_wrap when it has one

stage_name=
stage_junit=
stage_wrap=()

stage_begin() {
  stage_name=$1
  local dir=${TOVIK_JUNIT_DIR:-}
  if [ -n "$dir" ]; then
    mkdir -p "$dir"
    stage_junit=$dir/$stage_name.xml
  else
    stage_junit=
  fi
  [ -z "$stage_junit" ] || rm -f "$stage_junit"
}

stage_cmake_args() {
  printf '%s\n' -DTOVIK_STAGES=OFF
  [ -z "${TOVIK_WERROR:-}" ] || printf '%s\n' "-DTOVIK_WERROR=$TOVIK_WERROR"
}

stage_ctest() {
  local tree=$1
  shift
  local junit=${stage_junit:-$tree/junit.xml}
  echo "== $stage_name: ctest in $tree"
  "${stage_wrap[@]}" ctest --test-dir "$tree" --output-on-failure --output-junit "$junit" "$@"
}
