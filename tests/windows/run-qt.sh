#!/usr/bin/env bash
# The whole program for Windows, a stage of the test command: cross-built against the Qt toolkit
# from the archive (never built from source here: that takes an hour), the installer used under
# Wine (run-installer.sh), then the widget tests cross-built and run under Wine, each with the
# windows platform plugin on the stage's own X server. Needs the Linux build's tovik-display
# (build/). Exits non-zero when anything fails; a build that fails is one counted check, each
# widget test another.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${TOVIK_WINDOWS_BUILD:-$root/build-windows}
export TOVIK_JOBS=${TOVIK_JOBS:-2}

# Folder under tests/ and executable.
widget_tests=(monitor/tst_terminal_window monitor/tst_terminal_grid display/tst_display_face help/tst_pomoc
  serial/tst_commportlist composer/tst_appshell composer/tst_composer_core serial/tst_modemtally
  composer/tst_mainwindow serial/tst_serialbasic)
# How many lines of their own (socat pty pairs mapped to COM ports) the tests that need them use.
declare -A lines=([tst_mainwindow]=20 [tst_serialbasic]=10)

if ! TOVIK_QT_SOURCE=no bash "$root/packaging/windows/build.sh" "${widget_tests[@]#*/}"; then
  echo "The Windows cross-build failed; without ../shared/windows-qt/qt6-mingw-6.4.2.tar.xz beside"
  echo "the work tree, run packaging/windows/get-qt.sh --source once (about an hour on two cores)."
  echo "installer check cross-build: FAILED"
  exit 1
fi
echo "installer check cross-build: passed"
status=0
bash "$here/run-installer.sh" || status=1

echo "== widget tests under Wine"
source "$here/wine-env.sh"
wine_env_begin
wine_env_display
wine_env_prefix
qt=$(TOVIK_QT_SOURCE=no bash "$root/packaging/windows/get-qt.sh" 2>/dev/null | tail -1)
# The toolkit's DLLs and the C++ runtime it links, found where they are instead of copied.
export WINEPATH="Z:$qt/bin;Z:/usr/lib/gcc/x86_64-w64-mingw32/12-posix;Z:/usr/x86_64-w64-mingw32/lib"
export QT_PLUGIN_PATH="Z:$qt/plugins" QT_QPA_PLATFORM=windows
# A line that goes and comes back under its name, for the main window's port lines.
wine_env_reconnect_port 49
next_com=50
for test in "${widget_tests[@]}"; do
  name=${test#*/}
  if [ -n "${lines[$name]:-}" ]; then
    wine_env_line_pairs "$next_com" $((next_com + 2 * lines[$name] - 2))
    next_com=$((next_com + 2 * lines[$name]))
  fi
  out="$wine_work/$name.txt"
  # Qt sends a test's output to the debugger when there is no console: to a file, then shown.
  code=0
  timeout 900 wine "$build/tests/$test.exe" -o "Z:$out,txt" >"$wine_work/$name.log" 2>&1 || code=$?
  cat "$out" 2>/dev/null || cat "$wine_work/$name.log"
  if [ "$code" -eq 0 ] && grep -q '^Totals: [0-9]* passed, 0 failed' "$out"; then
    echo "wine test $name: passed"
  else
    echo "wine test $name: FAILED (exit $code)"
    status=1
  fi
done
exit $status
