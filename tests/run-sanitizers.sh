#!/usr/bin/env bash
# The whole suite again under AddressSanitizer and UndefinedBehaviorSanitizer, then the Qt-free
# serial core's tests under ThreadSanitizer (Debian's Qt is not built for TSan). Any report fails.
# Builds into build-asan and build-tsan beside the plain build.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${JOBS:-$(nproc)}
export QT_QPA_PLATFORM=offscreen

common=(-G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOVIK_BUILD_BENCH=OFF
  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O1 -g")
status=0

echo "== AddressSanitizer + UndefinedBehaviorSanitizer: whole suite (build-asan)"
asan_flags="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
cmake -S . -B build-asan "${common[@]}" \
  "-DCMAKE_CXX_FLAGS=$asan_flags" "-DCMAKE_C_FLAGS=$asan_flags" \
  "-DCMAKE_EXE_LINKER_FLAGS=-fsanitize=address,undefined" >/dev/null
cmake --build build-asan -j "$jobs"
# Leaks are checked too (Qt offscreen leaves none that LeakSanitizer reports).
export ASAN_OPTIONS="halt_on_error=1:abort_on_error=0:detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
ctest --test-dir build-asan --output-on-failure -j "$jobs" || status=1
unset ASAN_OPTIONS UBSAN_OPTIONS

echo "== ThreadSanitizer: serial core (build-tsan)"
tsan_flags="-fsanitize=thread -fno-omit-frame-pointer"
cmake -S . -B build-tsan "${common[@]}" -DTOVIK_CORE_ONLY=ON \
  "-DCMAKE_CXX_FLAGS=$tsan_flags" "-DCMAKE_C_FLAGS=$tsan_flags" \
  "-DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread" >/dev/null
cmake --build build-tsan -j "$jobs"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1"
# TSan's shadow layout needs the fixed address space that setarch -R gives on kernels with high
# mmap randomisation.
run_tsan=(ctest --test-dir build-tsan --output-on-failure -j "$jobs")
if setarch "$(uname -m)" -R true 2>/dev/null; then
  run_tsan=(setarch "$(uname -m)" -R "${run_tsan[@]}")
fi
"${run_tsan[@]}" || status=1

exit $status
