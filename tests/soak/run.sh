#!/usr/bin/env bash
# Soak run (not part of CI): random bytes at full speed over socat pty pairs.
#   tests/soak/run.sh [seconds]        (default 60)
# 1. The real component and terminal window in-process (soak_driver link): every byte in both
#    directions checked in order; lost bytes must be 0 and memory flat.
# 2. The real program (composer/tovik, offscreen), its port pointed at a pty through a temporary
#    settings file: fed at full speed, it must keep taking bytes every second and its memory
#    (VmRSS, sampled every second) must stay flat.
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds=${1:-60}
build=${BUILD_DIR:-build-rel}
export QT_QPA_PLATFORM=offscreen

command -v socat >/dev/null || { echo "socat is needed" >&2; exit 2; }
[ -f "$build/build.ninja" ] || cmake -S . -B "$build" -G Ninja -DTOVIK_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j "${JOBS:-2}" --target tovik soak_driver

work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

pty_pair() {  # $1 $2: link names
  socat pty,raw,echo=0,link="$1" pty,raw,echo=0,link="$2" &
  pids+=($!)
  for _ in $(seq 100); do [ -e "$1" ] && [ -e "$2" ] && return 0; sleep 0.1; done
  echo "socat made no pty pair" >&2
  return 1
}

status=0
echo "== component in-process, ${seconds}s"
pty_pair "$work/port" "$work/peer"
"$build/tests/soak/soak_driver" link "$work/port" "$work/peer" "$seconds" || status=1

echo "== the program, ${seconds}s"
pty_pair "$work/tovik-port" "$work/tovik-peer"
mkdir -p "$work/config/Tovik"
printf '[General]\nCommPort=%s\nActive=1\n' "$work/tovik-port" >"$work/config/Tovik/Tovik.conf"
XDG_CONFIG_HOME="$work/config" "$build/composer/tovik" &
tovik=$!
pids+=($tovik)
sleep 2
# The feed proves nothing unless the program really has the line open.
device=$(readlink -f "$work/tovik-port")
if ! ls -l "/proc/$tovik/fd" 2>/dev/null | grep -q -- "-> $device\$"; then
  echo "the program has not opened $device"
  exit 1
fi
rss() { awk '/^VmRSS:/ {print $2}' "/proc/$1/status" 2>/dev/null || echo 0; }
samples="$work/rss"
(while kill -0 "$tovik" 2>/dev/null; do rss "$tovik" >>"$samples"; sleep 1; done) &
pids+=($!)
"$build/tests/soak/soak_driver" feed "$work/tovik-peer" "$seconds" || {
  echo "the program stopped taking bytes"
  status=1
}
kill -0 "$tovik" 2>/dev/null || { echo "the program has gone"; status=1; }
n=$(wc -l <"$samples")
half=$((n / 2))
first=$(head -n "$half" "$samples" | sort -n | tail -1)
second=$(tail -n +"$((half + 1))" "$samples" | sort -n | tail -1)
echo "program memory: VmRSS peak ${first:-0} kB in the first half, ${second:-0} kB in the second ($n samples)"
if [ "${second:-0}" -gt $((${first:-0} + ${first:-0} / 10 + 2048)) ]; then
  echo "the program's memory grows"
  status=1
fi
kill "$tovik" 2>/dev/null || true
[ $status -eq 0 ] && echo "soak: passed" || echo "soak: FAILED"
exit $status
