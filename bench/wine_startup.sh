#!/usr/bin/env bash
# Start-up to the first window under Wine, against its floor in the same run: the installed
# tovik.exe and a minimal Qt Widgets window (bench/wine_floor.cpp) built with the same toolkit
# and run from the same folder, so that both load the same DLLs and plugins. Each is timed warm
# (Wine's server and services already running, as on a desktop where Windows is up) and cold
# (Wine started for it, as the first start after a login), RUNS times; the Linux build on the
# same virtual X server is given beside them. Prints the medians and the ratios to the floor,
# and fails when Tovik takes more than 1.5 times its floor. Needs the installer
# (packaging/windows/build.sh), the Linux build (build/), wine64, Xvfb, socat, xdotool and
# g++-mingw-w64-x86-64-posix.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
runs=${RUNS:-5}
version=$(sed -n 's/^project(Tovik VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
installer=$root/build-windows/tovik-$version-win64.exe
linux_tovik=$root/build/composer/tovik
qt=$(TOVIK_QT_SOURCE=no bash "$root/packaging/windows/get-qt.sh" 2>/dev/null | tail -1)

source "$root/tests/windows/wine-env.sh"
wine_env_begin
work=$wine_work
wine_env_display
wine_env_prefix
export XDG_CONFIG_HOME="$work/config"
wine "$installer" /S
wineserver -w
program_files="$WINEPREFIX/drive_c/Program Files/Tovik"

# The floor, linked as tovik.exe is: the GUI subsystem, Qt's entry point, the toolkit's DLLs.
x86_64-w64-mingw32-g++-posix -std=c++20 -O2 -mwindows -DQT_NEEDS_QMAIN -DUNICODE -D_UNICODE \
  "$root/bench/wine_floor.cpp" -isystem "$qt/include" -isystem "$qt/include/QtCore" \
  -isystem "$qt/include/QtGui" -isystem "$qt/include/QtWidgets" -isystem "$qt/mkspecs/win32-g++" \
  -L"$qt/lib" -lmingw32 -lQt6EntryPoint -lQt6Widgets -lQt6Gui -lQt6Core -lshell32 \
  -o "$program_files/wine_floor.exe"

wine_env_pair line peer
wine_env_com 47 "$work/line"

tovik_title='^ZTR/ZTB komunikator$'
floor_title='^Tovik start-up floor$'
# Seconds from the start of COMMAND to its window TITLE on screen; the program is then ended.
first_window() {
  local title=$1 start end pid
  shift
  start=$(date +%s.%N)
  "$@" >/dev/null 2>&1 &
  pid=$!
  until xdotool search --onlyvisible --name "$title" >/dev/null 2>&1; do
    sleep 0.02
  done
  end=$(date +%s.%N)
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  while xdotool search --name "$title" >/dev/null 2>&1; do sleep 0.1; done
  echo "$end - $start" | bc
}
median() { sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }
cold() {
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
}
tovik() { first_window "$tovik_title" wine "$program_files/tovik.exe" --port COM47; }
floor() { first_window "$floor_title" wine "$program_files/wine_floor.exe"; }

# One start each first, not counted: the files come into the page cache.
tovik >/dev/null
floor >/dev/null
first_window "$tovik_title" "$linux_tovik" --port "$work/line" >/dev/null
declare -A times
for _ in $(seq "$runs"); do
  cold
  times[cold_tovik]+="$(tovik) "
  cold
  times[cold_floor]+="$(floor) "
done
# Wine's own processes stay up between starts.
cold
wineserver -p
for _ in $(seq "$runs"); do
  times[warm_tovik]+="$(tovik) "
  times[warm_floor]+="$(floor) "
  times[linux]+="$(first_window "$tovik_title" env QT_QPA_PLATFORM=xcb "$linux_tovik" --port "$work/line") "
done

status=0
med() { tr ' ' '\n' <<<"${times[$1]}" | grep . | median; }
ratio() { echo "scale=2; $1 / $2" | bc; }
echo "start-up to the first window, median of $runs:"
for kind in warm cold; do
  tovik_median=$(med "${kind}_tovik")
  floor_median=$(med "${kind}_floor")
  r=$(ratio "$tovik_median" "$floor_median")
  echo "  $kind: tovik.exe ${tovik_median} s (${times[${kind}_tovik]% }), floor ${floor_median} s (${times[${kind}_floor]% }); ratio ${r}"
  if [ "$(echo "$r > 1.5" | bc)" = 1 ]; then
    echo "  $kind: tovik.exe takes more than 1.5 times its floor"
    status=1
  fi
done
echo "  Linux tovik: $(med linux) s (${times[linux]% }); warm tovik.exe / Linux: $(ratio "$(med warm_tovik)" "$(med linux)")"
rm -f "$program_files/wine_floor.exe"
echo "installer: $(stat -c %s "$installer") bytes; installed: $(du -sb "$program_files" | cut -f1) bytes"
exit $status
