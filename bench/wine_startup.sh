#!/usr/bin/env bash
# Start-up to the first window: the installed tovik.exe under Wine against the Linux build, on
# the same virtual X server in the same run, each on a pty line of its own. Prints the median of
# RUNS starts of each, their ratio (Wine / Linux), the installer's size and the installed size.
# Needs the installer (packaging/windows/build.sh), the Linux build (build/), wine64, Xvfb,
# socat, xdotool.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
runs=${RUNS:-5}
version=$(sed -n 's/^project(Tovik VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
installer=$root/build-windows/tovik-$version-win64.exe
linux_tovik=$root/build/composer/tovik

source "$root/tests/windows/wine-env.sh"
wine_env_begin
work=$wine_work
wine_env_display
wine_env_prefix
export XDG_CONFIG_HOME="$work/config"
wine "$installer" /S
wineserver -w
program_files="$WINEPREFIX/drive_c/Program Files/Tovik"

wine_env_pair line peer
wine_env_com 47 "$work/line"
# Wine's own processes stay up between starts, as on a desktop where Windows is already running.
wineserver -p

# Seconds from the start of COMMAND to its main window on screen; the program is then ended.
first_window() {
  local start end pid
  start=$(date +%s.%N)
  "$@" >/dev/null 2>&1 &
  pid=$!
  until xdotool search --onlyvisible --name '^ZTR/ZTB komunikator$' >/dev/null 2>&1; do
    sleep 0.02
  done
  end=$(date +%s.%N)
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  while xdotool search --name '^ZTR/ZTB komunikator$' >/dev/null 2>&1; do sleep 0.1; done
  echo "$end - $start" | bc
}
median() { sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }

# One start each first, not counted: the files come into the page cache.
first_window wine "$program_files/tovik.exe" --port COM47 >/dev/null
first_window "$linux_tovik" --port "$work/line" >/dev/null
wine_times=()
linux_times=()
for _ in $(seq "$runs"); do
  wine_times+=("$(first_window wine "$program_files/tovik.exe" --port COM47)")
  linux_times+=("$(first_window env QT_QPA_PLATFORM=xcb "$linux_tovik" --port "$work/line")")
done
wine_median=$(printf '%s\n' "${wine_times[@]}" | median)
linux_median=$(printf '%s\n' "${linux_times[@]}" | median)
echo "start-up to the first window, median of $runs:"
echo "  tovik.exe under Wine: ${wine_median} s (${wine_times[*]})"
echo "  Linux tovik:          ${linux_median} s (${linux_times[*]})"
echo "  ratio Wine / Linux:   $(echo "scale=2; $wine_median / $linux_median" | bc)"
echo "installer: $(stat -c %s "$installer") bytes; installed: $(du -sb "$program_files" | cut -f1) bytes"
