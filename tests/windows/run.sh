#!/usr/bin/env bash
# Cross-builds the Qt-free parts with mingw-w64 and runs their tests under Wine, with socat
# pseudo-terminal pairs mapped to COM ports of a throw-away Wine prefix. Exits non-zero when
# anything fails. Needs g++-mingw-w64-x86-64-posix, wine, wine64 and socat.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${TOVIK_WIN_BUILD:-$root/build-win}
jobs=${TOVIK_JOBS:-2}

cmake -S "$root" -B "$build" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
  -DTOVIK_CORE_ONLY=ON -DTOVIK_BUILD_BENCH=OFF >/dev/null
ninja -C "$build" -j"$jobs" common_tests serial_core_tests windows_tests windows_version_tests windows_versioninfo_tests \
  windows_session_log_tests

source "$here/wine-env.sh"
wine_env_begin
work=$wine_work
unset DISPLAY WAYLAND_DISPLAY
wine_env_prefix

wine_env_com_pair 40
wine_env_com_pair 42
# A pair of its own for each line-pair test. A test that hangs its line up ends that socat.
wine_env_line_pairs 50 78
wine_env_reconnect_port 80
# A 79-character device name for the cut-name test, on the first line.
long=$(printf 'tovik%074d' 0)
ln -sf "$(readlink -f "$work/tty40")" "$WINEPREFIX/dosdevices/$long"
stty -F "$work/tty42" 9600 -cstopb

export TOVIK_WIN_PORT=COM40 TOVIK_WIN_PEER=COM41 TOVIK_WIN_LONG_PORT=$long
export TOVIK_WIN_SETTINGS_PORT=COM42
status=0
run() {
  echo "== $*"
  "$@" || status=1
}
run wine "$build/tests/common/common_tests.exe"
run wine "$build/tests/serial_core/serial_core_tests.exe"
run wine "$build/tests/windows/windows_tests.exe"
run wine "$build/tests/windows/windows_session_log_tests.exe"
# Code page 1250 as Wine's ANSI code page, as on a Polish Windows.
run env LC_ALL=pl_PL.UTF-8 wine "$build/tests/windows/windows_version_tests.exe"
run env LC_ALL=pl_PL.UTF-8 wine "$build/tests/windows/windows_versioninfo_tests.exe"

# What SetCommState did to the line, read with termios from the Linux side.
echo "== line settings of COM42 seen from Linux"
settings=$(stty -F "$work/tty42" -a)
if grep -q 'speed 115200 baud' <<<"$settings" && grep -qw cstopb <<<"$settings"; then
  echo "115200 bit/s, two stop bits: OK"
else
  echo "expected 115200 bit/s and cstopb, found:"
  echo "$settings"
  status=1
fi
exit $status
