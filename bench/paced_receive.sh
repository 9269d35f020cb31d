#!/usr/bin/env bash
# CPU of the real program receiving at a real line's pace (a pty pair fed in bursts), its main
# window and terminal shown under a virtual X server, against a plain read loop at the same pace
# in the same run. Each pace runs ten times, each run afresh: 921,600 baud's pace in bursts every
# 1, 10 and 25 ms, and 115,200 baud's in 10 ms bursts; every run is printed, then the median and
# the worst, with the program's CPU split between its GUI thread, serial worker and the rest,
# and what each of them and the plain loop did a burst: CPU time, sleeps (each a wake-up),
# preemptions and read calls.
# Not part of the test suite.
#   bench/paced_receive.sh [seconds] [program]   (default 10 s a run, the program built here)
# PACED_RUNS sets the runs per pace, PACED_PACES the paces (baud/period_ms ...),
# PACED_TERMINAL=hidden measures with the terminal never shown.
# Needs Xvfb and xdotool (to click the Terminal button).
# PACED_LOAD=1 keeps every processor busy at the lowest priority meanwhile. On a virtual machine
# waking an idle processor costs far more than the work a light receiver does, and varies from
# run to run; with the processors kept awake the figures hold still enough to compare builds.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build-bench}
seconds=${1:-10}
runs=${PACED_RUNS:-10}
read -r -a paces <<<"${PACED_PACES:-921600/1 921600/10 921600/25 115200/10}"
for tool in Xvfb xdotool; do
  command -v $tool >/dev/null || { echo "$tool is needed" >&2; exit 2; }
done
[ -f "$build/build.ninja" ] ||
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
ninja -C "$build" -j2 tovik bench_paced_receive >/dev/null
program=${2:-$build/composer/tovik}

load=()
stop_load() { for pid in "${load[@]}"; do kill "$pid" 2>/dev/null; done; }
if [ "${PACED_LOAD:-0}" = 1 ]; then
  for _ in $(seq "$(nproc)"); do
    nice -n 19 sh -c 'while :; do :; done' &
    load+=($!)
  done
fi

display=99
while [ -e /tmp/.X11-unix/X$display ] || [ -e /tmp/.X$display-lock ]; do display=$((display + 1)); done
Xvfb :$display -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'stop_load; kill $xvfb 2>/dev/null; wait $xvfb 2>/dev/null || true' EXIT
for _ in $(seq 50); do [ -e /tmp/.X11-unix/X$display ] && break; sleep 0.1; done
export DISPLAY=:$display QT_QPA_PLATFORM=xcb

# The Terminal button's middle, in the main window's own coordinates.
show='w=$(timeout 10 xdotool search --sync --onlyvisible --name "^ZTR/ZTB komunikator$" | head -1) &&
  xdotool mousemove --window "$w" 475 226 click 1 &&
  timeout 10 xdotool search --sync --onlyvisible --name "^Terminal$" >/dev/null'
[ "${PACED_TERMINAL:-shown}" = hidden ] && show=true
"$build/bench/bench_paced_receive" "$program" "$show" "$seconds" "$runs" "${paces[@]}"
