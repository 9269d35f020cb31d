#!/usr/bin/env bash
# The whole suite again under AddressSanitizer and UndefinedBehaviorSanitizer (build-asan), and
# the Qt-free serial core's tests under ThreadSanitizer (build-tsan; Debian's Qt is not built for
# TSan). Any report fails. Two stages of the test command (stage_asan, stage_tsan):
#   tests/run-sanitizers.sh [asan|tsan]      (both when none is named)
set -euo pipefail
cd "$(dirname "$0")/.."
source tests/stage.sh
jobs=${JOBS:-$(nproc)}
export QT_QPA_PLATFORM=offscreen
which=${1:-both}
case "$which" in asan | tsan | both) ;; *)
  echo "usage: $0 [asan|tsan]" >&2
  exit 2
  ;;
esac

mapfile -t common < <(stage_cmake_args)
# Sanitized programs run slower: their time-outs are three times the plain ones.
common+=(-G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOVIK_BUILD_BENCH=OFF -DTOVIK_TIMEOUT_SCALE=3
  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O1 -g")
status=0

if [ "$which" != tsan ]; then
  stage_begin asan
  echo "== AddressSanitizer + UndefinedBehaviorSanitizer: whole suite (build-asan)"
  asan_flags="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
  cmake -S . -B build-asan "${common[@]}" \
    "-DCMAKE_CXX_FLAGS=$asan_flags" "-DCMAKE_C_FLAGS=$asan_flags" \
    "-DCMAKE_EXE_LINKER_FLAGS=-fsanitize=address,undefined" >/dev/null
  cmake --build build-asan -j "$jobs"
  # Leaks are checked too (Qt offscreen leaves none that LeakSanitizer reports).
  export ASAN_OPTIONS="halt_on_error=1:abort_on_error=0:detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1"
  export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
  stage_ctest build-asan -j "$jobs" || status=1
  unset ASAN_OPTIONS UBSAN_OPTIONS
fi

if [ "$which" != asan ]; then
  stage_begin tsan
  echo "== ThreadSanitizer: serial core (build-tsan)"
  tsan_flags="-fsanitize=thread -fno-omit-frame-pointer"
  cmake -S . -B build-tsan "${common[@]}" -DTOVIK_CORE_ONLY=ON \
    "-DCMAKE_CXX_FLAGS=$tsan_flags" "-DCMAKE_C_FLAGS=$tsan_flags" \
    "-DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread" >/dev/null
  cmake --build build-tsan -j "$jobs"
  # TSan's shadow layout needs the fixed address space that setarch -R gives on kernels with
  # high mmap randomisation.
  if setarch "$(uname -m)" -R true 2>/dev/null; then
    stage_wrap=(setarch "$(uname -m)" -R)
  fi
  export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1"
  stage_ctest build-tsan -j "$jobs" || status=1
fi

exit $status
