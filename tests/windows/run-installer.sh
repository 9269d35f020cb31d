#!/usr/bin/env bash
# The Windows installer under Wine, used as an operator would: installed silently into a
# throw-away prefix, the installed tovik.exe started on a COM port that a socat pty pair leads to
# the Linux tovik-display, sent to with the keyboard, read back from the terminal through the
# clipboard, closed and started again, then uninstalled. Needs the installer
# (packaging/windows/build.sh), the Linux build's tovik-display, wine64, Xvfb, socat, xdotool,
# xclip and mingw-w64's binutils. Exits non-zero when any check fails.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
linux=${TOVIK_LINUX_BUILD:-$root/build}
windows=${TOVIK_WINDOWS_BUILD:-$root/build-windows}
version=$(sed -n 's/^project(Tovik VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
installer=$windows/tovik-$version-win64.exe
triple=x86_64-w64-mingw32

source "$here/wine-env.sh"
wine_env_begin
work=$wine_work

failures=0
check() {  # check WHAT COMMAND...: one assertion
  local what=$1
  shift
  if "$@"; then
    echo "installer check $what: passed"
  else
    echo "installer check $what: FAILED"
    failures=$((failures + 1))
  fi
}
wait_for() {  # wait_for SECONDS COMMAND...: until the command succeeds
  local until=$((SECONDS + $1))
  shift
  until "$@"; do
    [ "$SECONDS" -lt "$until" ] || return 1
    sleep 0.5
  done
}

wine_env_display
wine_env_prefix

program_files="$WINEPREFIX/drive_c/Program Files/Tovik"
start_menu="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Tovik"
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Tovik'
settings_key='HKCU\Software\Tovik\Tovik'

echo "== silent install of $(basename "$installer") ($(stat -c %s "$installer") bytes)"
wine "$installer" /S
wineserver -w
check "programs in Program Files" test -f "$program_files/tovik.exe" -a -f "$program_files/tovik-display.exe"
check "uninstaller in the installed folder" test -f "$program_files/Uninstall.exe"
check "Start-menu entries" test -f "$start_menu/Tovik.lnk" -a -f "$start_menu/Tovik Display.lnk"
check "Apps and features entry with the version" \
  grep -q "DisplayVersion.*$version" <(wine reg query "$uninstall_key" /v DisplayVersion 2>/dev/null)
echo "installed size: $(du -sb "$program_files" | cut -f1) bytes"

# Every DLL that an installed file imports is beside it or one of Windows' own, and every DLL in
# the folder is imported by something installed (nothing more than needed).
dll_check() {
  local file name ok=0 imported=" " present
  present=$(ls "$program_files" "$WINEPREFIX/drive_c/windows/system32")
  for file in "$program_files"/*.exe "$program_files"/*.dll "$program_files"/*/*.dll; do
    for name in $("$triple-objdump" -p "$file" | sed -n 's/^\s*DLL Name: //p'); do
      imported+="${name,,} "
      # api-ms-win-* names are API sets, which the loader resolves without a file.
      if [[ "${name,,}" != api-ms-win-* ]] && ! grep -qix "$name" <<<"$present"; then
        echo "$(basename "$file") imports $name, found neither beside it nor in system32"
        ok=1
      fi
    done
  done
  for file in "$program_files"/*.dll; do
    name=$(basename "$file")
    if [[ "$imported" != *" ${name,,} "* ]]; then
      echo "$name is imported by nothing installed"
      ok=1
    fi
  done
  return $ok
}
check "every DLL needed, and no more" dll_check
check "version resource $version" \
  grep -q "FILEVERSION ${version//./, *}" <("$triple-windres" -i "$program_files/tovik.exe" -O rc)
check "--version printed on redirected output" \
  grep -qx "Tovik $version" <(wine "$program_files/tovik.exe" --version 2>/dev/null | tr -d '\r')

# COM47 leads to one end of a pty pair; the display reads the other.
wine_env_pair com far
wine_env_com 47 "$work/com"
QT_QPA_PLATFORM=offscreen "$linux/display/tovik-display" --port "$work/far" --print --no-window \
  >"$work/display.out" 2>&1 &
display=$!
wine_env_track "$display"
wait_for 30 grep -q '^line=' "$work/display.out"

tovik_pid=
start_tovik() {
  wine "$program_files/tovik.exe" --port COM47 >>"$work/tovik.out" 2>&1 &
  tovik_pid=$!
  wine_env_track "$tovik_pid"
  wait_for 300 main_window >/dev/null
}
main_window() { xdotool search --onlyvisible --name '^ZTR/ZTB komunikator$' 2>/dev/null | head -1 | grep .; }
terminal_window() { xdotool search --onlyvisible --name '^Terminal$' 2>/dev/null | head -1 | grep .; }
focus() {  # the window on top, clicked where its form has no control
  xdotool windowraise "$1"
  xdotool mousemove --window "$1" 300 100 click 1
} 2>/dev/null
close_tovik() {  # Alt+F4 on the main window, as an operator closes it
  local window
  window=$(main_window)
  focus "$window"
  xdotool key --window "$window" alt+F4 2>/dev/null
  local until=$((SECONDS + 120))
  while kill -0 "$tovik_pid" 2>/dev/null && [ "$SECONDS" -lt "$until" ]; do sleep 0.5; done
  ! kill -0 "$tovik_pid" 2>/dev/null
}

echo "== installed tovik.exe --port COM47"
check "main window shown" start_tovik
window=$(main_window)
focus "$window"
xdotool key --window "$window" alt+w 2>/dev/null
check "Alt+W sends 1234 to the display" wait_for 60 grep -q 'shown="    1234"' "$work/display.out"

# The display lets go of the line; bytes written to its end arrive at COM47.
kill "$display"
wait "$display" || true
printf 'OK\001' >"$work/far"
# The "Terminal" button, where the form puts it.
xdotool mousemove --window "$window" 475 226 click 1
check "terminal window shown" wait_for 60 terminal_window >/dev/null
received() {
  local terminal
  terminal=$(terminal_window) || return 1
  xdotool key --window "$terminal" ctrl+a 2>/dev/null
  xdotool key --window "$terminal" ctrl+c 2>/dev/null
  sleep 0.5
  timeout 5 xclip -o -selection clipboard >"$work/copied" 2>/dev/null || return 1
  grep -q 'Odebrane' "$work/copied" && grep -q ' 4F 4B 01 .*: OK' "$work/copied"
}
check "received record copied from the terminal" wait_for 60 received
[ -z "${TOVIK_SCREENSHOT:-}" ] || import -window root "$TOVIK_SCREENSHOT"
terminal=$(terminal_window)
xdotool mousemove --window "$terminal" 50 50 click 1
xdotool key --window "$terminal" alt+F4 2>/dev/null
check "closed with Alt+F4" close_tovik

settings_count() { wine reg query "$settings_key" 2>/dev/null | grep -c ' REG_SZ '; }
check "27 settings in HKCU" test "$(settings_count)" = 27
check "the run's own port not stored" \
  grep -q 'CommPort *REG_SZ *COM2' <(wine reg query "$settings_key" /v CommPort 2>/dev/null)

# Started again, it loads what is stored: a speed set in the registry reaches the line.
wine reg add "$settings_key" /v BaudRate /d 19200 /f >/dev/null 2>&1
check "first run ended" wait_for 30 bash -c "! xdotool search --name '^ZTR/ZTB komunikator$' >/dev/null"
check "started again" start_tovik
stored_speed() { stty -F "$work/com" -a | grep -q 'speed 19200 baud'; }
check "stored speed loaded onto the line" wait_for 30 stored_speed
check "closed again" close_tovik

echo "== silent uninstall"
wine "$program_files/Uninstall.exe" /S
wineserver -w
left_over() { [ ! -e "$program_files" ] || [ -z "$(find "$program_files" -type f)" ]; }
check "no program file left" wait_for 60 left_over
check "Start-menu entries gone" test ! -e "$start_menu/Tovik.lnk" -a ! -e "$start_menu/Tovik Display.lnk"
check "Apps and features entry gone" bash -c "! wine reg query '$uninstall_key' >/dev/null 2>&1"
check "settings in HKCU kept" test "$(settings_count)" = 27

[ "$failures" -eq 0 ]
