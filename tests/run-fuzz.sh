#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (build-fuzz) and runs each for a bounded time on a copy
# of its committed seed corpus. Any crash, leak or failed property fails the run.
#   tests/run-fuzz.sh [seconds-per-target] [target...]      (default: $FUZZ_SECONDS or 20)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
seconds=${1:-${FUZZ_SECONDS:-20}}
shift $(($# > 0 ? 1 : 0))
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(escapes frame fields strtoint hexdump versionblock settings)
jobs=${JOBS:-$(nproc)}

CC=clang CXX=clang++ cmake -S tests/fuzz -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  >/dev/null
cmake --build build-fuzz -j "$jobs" --target "${targets[@]/#/fuzz_}"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
status=0
summary=()
for t in "${targets[@]}"; do
  mkdir -p "$work/$t/corpus" "$work/$t/artifacts"
  cp -r "tests/fuzz/corpus/$t/." "$work/$t/corpus/"
  echo "== fuzz_$t for ${seconds}s"
  log="$work/$t/log"
  if (cd "$work/$t" && "$root/build-fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=10 \
    -rss_limit_mb=2048 -max_len=4096 -print_final_stats=1 \
    -artifact_prefix="$work/$t/artifacts/" corpus) >"$log" 2>&1; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    summary+=("fuzz_$t: ${runs:-?} runs in ${seconds}s, no crash")
  else
    status=1
    tail -n 60 "$log"
    # Keep what crashed where it can be looked at after the temporary folder goes.
    mkdir -p build-fuzz/crashes
    cp "$work/$t/artifacts/"* build-fuzz/crashes/ 2>/dev/null || true
    summary+=("fuzz_$t: FAILED (inputs in build-fuzz/crashes)")
  fi
done
printf '%s\n' "${summary[@]}"
exit $status
