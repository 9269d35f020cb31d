#!/usr/bin/env bash
# Builds and runs the whole-program receive benchmark; prints its figures. Pass a build folder
# to use (default build-e2e beside the sources).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-e2e}
[ -f "$build/build.ninja" ] || cmake -S "$root" -B "$build" -G Ninja >/dev/null
ninja -C "$build" -j2 bench_e2e_flood >/dev/null
QT_QPA_PLATFORM=offscreen "$build/bench/bench_e2e_flood" 2> >(grep -v XDG_RUNTIME_DIR >&2)
