#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (build-fuzz) and runs each, a CTest entry of that tree,
# for a bounded time on its committed seed corpus. Any crash, leak or failed property fails it;
# the inputs that crashed stay in build-fuzz/crashes. A stage of the test command (stage_fuzz).
#   tests/run-fuzz.sh [seconds-per-target] [target...]      (default: $FUZZ_SECONDS or 20)
set -euo pipefail
cd "$(dirname "$0")/.."
source tests/stage.sh
seconds=${1:-${FUZZ_SECONDS:-20}}
shift $(($# > 0 ? 1 : 0))
jobs=${JOBS:-$(nproc)}
stage_begin fuzz

mapfile -t options < <(stage_cmake_args)
CC=clang CXX=clang++ cmake -S tests/fuzz -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTOVIK_FUZZ_SECONDS="$seconds" "${options[@]}" >/dev/null
select=()
if [ $# -gt 0 ]; then
  cmake --build build-fuzz -j "$jobs" --target "${@/#/fuzz_}"
  select=(-R "^($(IFS='|'; echo "${*/#/fuzz_}"))\$")
else
  cmake --build build-fuzz -j "$jobs"
fi
# Each run starts from the committed seeds alone.
rm -rf build-fuzz/corpus/*/*
stage_ctest build-fuzz -j "$jobs" "${select[@]}"
