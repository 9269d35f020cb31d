#!/usr/bin/env bash
# The whole-program receive benchmark without and with the session's file, one after the
# other in the same go; each prints its ratio to the plain read loop measured in its own run.
#   bench/e2e_flood_log.sh [build folder]   (default build-e2e beside the sources)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-e2e}
[ -f "$build/build.ninja" ] || cmake -S "$root" -B "$build" -G Ninja >/dev/null
ninja -C "$build" -j2 bench_e2e_flood >/dev/null
for mode in "" --log; do
  echo "== ${mode:-without the file}"
  QT_QPA_PLATFORM=offscreen "$build/bench/bench_e2e_flood" $mode 2> >(grep -v XDG_RUNTIME_DIR >&2) || true
done
