#!/usr/bin/env bash
# The Windows stage of the test command (stage_windows): the whole program cross-built against
# the Qt toolkit from its archive (never built from source here: that takes an hour), the
# installer and the zip packed (packaging/windows/build.sh), then the tree's tests run by CTest
# through the toolchain's emulator, Wine: the Qt-free parts, the widget tests that the tests'
# CMake marks for Windows, and the installer used as an operator would (run-installer.sh). They
# share a throw-away Wine prefix and the stage's own X server, with socat pseudo-terminal pairs
# mapped to COM ports. Needs the Linux build's tovik-display (TOVIK_LINUX_BUILD, by default
# build/). Arguments go to ctest (e.g. -R tst_mainwindow).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
source "$root/tests/stage.sh"
export TOVIK_WINDOWS_BUILD=${TOVIK_WINDOWS_BUILD:-$root/build-windows}
export TOVIK_LINUX_BUILD=${TOVIK_LINUX_BUILD:-$root/build}
export TOVIK_JOBS=${TOVIK_JOBS:-2}
build=$TOVIK_WINDOWS_BUILD
stage_begin windows

# Everything the tree builds: the tests the tests' CMake registers for Windows with the rest.
if ! TOVIK_QT_SOURCE=no bash "$root/packaging/windows/build.sh" all; then
  echo "The Windows cross-build failed; without ../shared/windows-qt/qt6-mingw-6.4.2.tar.xz beside"
  echo "the work tree, run packaging/windows/get-qt.sh --source once (about an hour on two cores)."
  exit 1
fi

source "$here/wine-env.sh"
wine_env_begin
wine_env_display
wine_env_prefix
work=$wine_work

# The Win32 back end's own line (COM40-41), the settings port (COM42-43) and a 79-character
# device name for the cut-name test, on the first line.
wine_env_com_pair 40
wine_env_com_pair 42
long=$(printf 'tovik%074d' 0)
ln -sf "$(readlink -f "$work/tty40")" "$WINEPREFIX/dosdevices/$long"
stty -F "$work/tty42" 9600 -cstopb
export TOVIK_WIN_PORT=COM40 TOVIK_WIN_PEER=COM41 TOVIK_WIN_LONG_PORT=$long
export TOVIK_WIN_SETTINGS_PORT=COM42
# A line that goes and comes back under its name.
wine_env_reconnect_port 49
# The line pairs that the tests' CMake handed out (each test's own in its TOVIK_WIN_LINES); a
# test that hangs its line up ends that socat.
read -r first last <"$build/tests/wine-lines"
wine_env_line_pairs "$first" "$last"

# One at a time: the tests share the stage's first lines and its X server.
stage_ctest "$build" -j1 "$@"
