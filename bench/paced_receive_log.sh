#!/usr/bin/env bash
# CPU of the real program receiving at 921,600 baud's pace, without and with the session's file
# (--log, the raw bytes too with --capture), each against the plain read loop at the same pace
# in its own run of bench/paced_receive.sh, one after the other in the same go.
#   bench/paced_receive_log.sh [seconds]   (default 10 s a run)
# PACED_PACES (default 921600/10) and PACED_RUNS (default 3) go to paced_receive.sh.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build-bench}
seconds=${1:-10}
export PACED_PACES=${PACED_PACES:-921600/10} PACED_RUNS=${PACED_RUNS:-3}
# The terminal's caption names the file while it is written, so the show command, which looks
# for the caption "Terminal", would not find it: both measure with the terminal never shown.
export PACED_TERMINAL=hidden
[ -f "$build/build.ninja" ] ||
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
ninja -C "$build" -j2 tovik >/dev/null
files=$(mktemp -d)
trap 'rm -rf "$files"' EXIT
# The program as paced_receive.sh starts it, with the file added to its arguments.
cat >"$files/tovik-logging" <<WRAP
#!/bin/sh
exec "$build/composer/tovik" --log "$files/paced.log" --capture "$files/paced.bin" "\$@"
WRAP
chmod +x "$files/tovik-logging"
echo "== without the file"
"$root/bench/paced_receive.sh" "$seconds" "$build/composer/tovik"
echo "== with the session's file and the raw bytes"
"$root/bench/paced_receive.sh" "$seconds" "$files/tovik-logging"
echo "file: $(du -h "$files/paced.log" | cut -f1), raw bytes: $(du -h "$files/paced.bin" | cut -f1)"
