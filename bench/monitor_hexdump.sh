#!/bin/bash
# HexDump into the terminal's line list against xxd on the same 64 MiB of random bytes.
# Usage: monitor_hexdump.sh BUILD_DIR   (xxd: Debian package xxd)
# Times are CPU seconds (user + system), best of three: on a machine shared with other work,
# wall time mostly measures the others.
set -eu
build=${1:?usage: $0 BUILD_DIR}
bench="$build/bench/bench_hexdump"
command -v xxd >/dev/null || { echo "xxd not found (apt-get install xxd)" >&2; exit 1; }
[ -x "$bench" ] || { echo "$bench not built (ninja bench_hexdump)" >&2; exit 1; }

data=$(mktemp)
trap 'rm -f "$data"' EXIT
head -c 67108864 /dev/urandom >"$data"

cpu() {
  local TIMEFORMAT='%U %S'
  { time "$@" >/dev/null; } 2>&1 | awk '{print $1 + $2}'
}
smaller() { awk -v a="$1" -v b="$2" 'BEGIN {print (a < b) ? a : b}'; }

best_xxd=999999
best_ours=999999
# Interleaved, so that both meet the same machine load.
for _ in 1 2 3; do
  best_xxd=$(smaller "$(cpu xxd "$data")" "$best_xxd")
  best_ours=$(smaller "$(cpu "$bench" "$data")" "$best_ours")
done
awk -v x="$best_xxd" -v o="$best_ours" 'BEGIN {
  printf "xxd:     %.3f s CPU\nHexDump: %.3f s CPU\n", x, o
  printf "ratio xxd/HexDump: %.1f (target >= 8)\n", x / o }'
