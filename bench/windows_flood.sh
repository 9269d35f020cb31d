#!/usr/bin/env bash
# The Win32 back end under Wine draining a pty flood, as a ratio to the POSIX back end on the
# same socat pair in the same run. Prints both times and the ratio (Win32 / POSIX; above 1 is
# slower). Needs g++-mingw-w64-x86-64-posix, wine, wine64, socat.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
bytes=${1:-4194304}
win=$root/build-win
host=$root/build-winhost
triple=x86_64-w64-mingw32

cmake -S "$root" -B "$win" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
  -DTOVIK_CORE_ONLY=ON -DTOVIK_BUILD_BENCH=OFF -DTOVIK_BUILD_TESTS=OFF >/dev/null
cmake -S "$root" -B "$host" -G Ninja -DTOVIK_CORE_ONLY=ON -DTOVIK_BUILD_BENCH=OFF \
  -DTOVIK_BUILD_TESTS=OFF >/dev/null
ninja -C "$win" -j2 tovik_serial_core tovik_common >/dev/null
ninja -C "$host" -j2 tovik_serial_core tovik_common >/dev/null
flags=(-std=c++20 -O2 -I"$root" -I/usr/src/googletest/googletest/include)
g++ "${flags[@]}" "$root/bench/windows_flood.cpp" "$host/serial/core/libtovik_serial_core.a" \
  "$host/common/libtovik_common.a" -pthread -o "$host/windows_flood"
"$triple-g++-posix" "${flags[@]}" "$root/bench/windows_flood.cpp" \
  "$win/serial/core/libtovik_serial_core.a" "$win/common/libtovik_common.a" -lsetupapi -ladvapi32 \
  -o "$win/windows_flood.exe"
# The C++ runtime DLLs, as the programs ship them, found where the compiler keeps them.
winepath=
for dll in libstdc++-6.dll libwinpthread-1.dll; do
  winepath+="Z:$(dirname "$("$triple-g++-posix" -print-file-name=$dll)");"
done
export WINEPATH=$winepath

source "$root/tests/windows/wine-env.sh"
wine_env_begin
work=$wine_work
unset DISPLAY WAYLAND_DISPLAY
wine_env_prefix
head -c "$bytes" /dev/urandom >"$work/flood"

# A fresh socat pair for each timing: socat ends when the reader lets go of its side.
socat_pid=
fresh_pair() {
  if [ -n "$socat_pid" ]; then kill "$socat_pid" 2>/dev/null; wait "$socat_pid" 2>/dev/null || true; fi
  rm -f "$work/line" "$work/peer"
  wine_env_pair line peer
  socat_pid=$wine_env_pid
  wine_env_com 40 "$work/line"
}

# One timing: start the reader, wait until it has the port, then pour the flood in.
timed() {
  fresh_pair
  local out="$work/out"
  "$@" >"$out" &
  local pid=$!
  for _ in $(seq 400); do grep -q ready "$out" 2>/dev/null && break; sleep 0.05; done
  cat "$work/flood" >"$work/peer"
  wait "$pid"
}
timed "$host/windows_flood" "$work/line" "$bytes"
posix=$(tail -1 "$work/out")
timed wine "$win/windows_flood.exe" COM40 "$bytes"
win32=$(tail -1 "$work/out")
echo "bytes: $bytes"
echo "POSIX back end: $posix ms"
echo "Win32 back end under Wine: $win32 ms"
awk -v w="$win32" -v p="$posix" 'BEGIN { printf "ratio Win32/POSIX: %.2f\n", w / p }'
