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

echo "== silent install of $(basename "$installer") ($(stat -c %s "$installer") bytes), in Polish"
LC_ALL=pl_PL.UTF-8 wine "$installer" /S
wineserver -w
check "programs in Program Files" test -f "$program_files/tovik.exe" -a -f "$program_files/tovik-display.exe"
check "uninstaller in the installed folder" test -f "$program_files/Uninstall.exe"
check "Start-menu entries" test -f "$start_menu/Tovik.lnk" -a -f "$start_menu/Tovik Display.lnk"
check "Apps and features entry with the version" \
  grep -q "DisplayVersion.*$version" <(wine reg query "$uninstall_key" /v DisplayVersion 2>/dev/null)
echo "installed size: $(du -sb "$program_files" | cut -f1) bytes"

# "Apps and features" reads each value with its type: "TYPE DATA" of one value of the entry.
uninstall_value() {
  wine reg query "$uninstall_key" /v "$1" 2>/dev/null | tr -d '\r' | sed -n "s/^ *$1 *\(REG_[A-Z_]*\) *\(.*\)/\1 \2/p"
}
check "NoModify and NoRepair as DWORD 1" \
  test "$(uninstall_value NoModify)|$(uninstall_value NoRepair)" = "REG_DWORD 0x1|REG_DWORD 0x1"
check "InstallLocation the installed folder" \
  test "$(uninstall_value InstallLocation)" = 'REG_SZ C:\Program Files\Tovik'
estimated_size() {  # in KiB, as a DWORD, within a tenth of the folder's size
  local value kib
  value=$(uninstall_value EstimatedSize)
  [[ "$value" =~ ^REG_DWORD\ 0x[0-9a-f]+$ ]] || return 1
  kib=$(du -sk "$program_files" | cut -f1)
  [ $((${value#REG_DWORD } * 10)) -ge $((kib * 9)) ] && [ $((${value#REG_DWORD } * 10)) -le $((kib * 11)) ]
}
check "EstimatedSize as DWORD, the installed size" estimated_size
check "the install language kept for the uninstaller" \
  test "$(uninstall_value 'Installer Language')" = "REG_SZ 1045"
check "Start-menu uninstall entry in the install language" test -f "$start_menu/Odinstaluj.lnk"

# The licence, and the notices of everything shipped beside the programs: each DLL is named.
notices() {
  local notice="$program_files/THIRD-PARTY.txt" dll
  cmp -s "$program_files/LICENSE.txt" "$root/LICENSE" || return 1
  grep -q 'GNU LESSER GENERAL PUBLIC LICENSE' "$notice" && grep -q 'qt6-base' "$notice" &&
    grep -q 'GCC RUNTIME LIBRARY EXCEPTION' "$notice" && grep -q 'winpthreads' "$notice" || return 1
  for dll in "$program_files"/*.dll "$program_files"/*/*.dll; do
    grep -qiF "$(basename "$dll")" "$notice" || { echo "$(basename "$dll") not in THIRD-PARTY.txt"; return 1; }
  done
}
check "licence and third-party notices installed" notices
check "installer shows the licence" \
  grep -qF "MUI_PAGE_LICENSE \"$root/LICENSE\"" "$windows/_CPack_Packages/win64/NSIS/project.nsi"

# The console twins: typed in a console, "tovik" runs tovik.com, which the console waits for.
subsystem() { "$triple-objdump" -p "$1" | grep -q "^Subsystem.*($2)"; }
check "console twins beside the programs" \
  bash -c "$(declare -f subsystem); triple=$triple
    subsystem '$program_files/tovik.com' 'Windows CUI' && subsystem '$program_files/tovik-display.com' 'Windows CUI' &&
    subsystem '$program_files/tovik.exe' 'Windows GUI' && subsystem '$program_files/tovik-display.exe' 'Windows GUI'"
in_console() {  # in_console COMMAND: run as typed in cmd, in the installed folder
  wine cmd /c "cd /d C:\Program Files\Tovik & $1" 2>/dev/null | tr -d '\r'
}
help_on_windows() {  # the help text read from standard input: Windows', Polish letters whole
  local text
  text=$(cat)
  grep -qx 'Użycie: tovik \[opcje\]' <<<"$text" && grep -q 'COM5' <<<"$text"
}
check "tovik --help through a pipe, of COM ports" help_on_windows < <(in_console "tovik --help")
check "tovik-display --version through a pipe" \
  grep -qx "tovik-display $version" <(in_console "tovik-display --version")
check "the exit status as ERRORLEVEL" \
  grep -qx 'errorlevel=2' <(in_console "tovik --colour & call echo errorlevel=%^ERRORLEVEL%")
# On a terminal Wine's console shows what a console is given as characters (in UTF-8 here),
# among its own escape sequences.
check "tovik --help on a console, its Polish letters whole" help_on_windows < <(
  LC_ALL=C.UTF-8 script -qec "wine cmd /c 'cd /d C:\Program Files\Tovik & tovik --help'" /dev/null 2>/dev/null |
    sed 's/\x1b\[[0-9;?]*[A-Za-z]//g' | tr -d '\r')

# Every DLL that an installed file imports is beside it or one of Windows' own, and every DLL in
# the folder is imported by something installed (nothing more than needed).
dll_check() {
  local file name ok=0 imported=" " present
  present=$(ls "$program_files" "$WINEPREFIX/drive_c/windows/system32")
  for file in "$program_files"/*.exe "$program_files"/*.com "$program_files"/*.dll "$program_files"/*/*.dll; do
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

# Ended from outside as closing ends it, the settings saved: Ctrl+C in the console twin's console
# (Wine turns SIGINT into it), and the session's end for the windowed program.
ended_saving() {  # ended_saving PROGRAM HOW: started on COM47, ended by HOW, exit status 0
  wine reg delete "$settings_key" /f >/dev/null 2>&1
  wine "$program_files/$1" --port COM47 >>"$work/tovik.out" 2>&1 &
  tovik_pid=$!
  wine_env_track "$tovik_pid"
  wait_for 300 main_window >/dev/null || return 1
  $2
  local until=$((SECONDS + 60))
  while kill -0 "$tovik_pid" 2>/dev/null && [ "$SECONDS" -lt "$until" ]; do sleep 0.5; done
  wait "$tovik_pid" 2>/dev/null
  local status=$?
  [ "$(settings_count)" = 27 ] || { echo "$(settings_count) settings saved"; return 1; }
  [ "$2" = end_session ] || [ "$status" = 0 ] || { echo "exit status $status"; return 1; }
}
ctrl_c() { kill -INT "$tovik_pid"; }
# Windows ends the process once its windows have had WM_ENDSESSION: its status is the system's.
end_session() { wineboot --end-session; }
check "Ctrl+C in the console ends it, settings saved" ended_saving tovik.com ctrl_c
check "the session's end saves the settings" ended_saving tovik.exe end_session

# Started by hand on a system in another language, the uninstaller speaks the install's and asks
# for none.
uninstaller_window() { xdotool search --onlyvisible --name "^$1" 2>/dev/null | head -1 | grep .; }
uninstaller_shown() { uninstaller_window "$1" >/dev/null; }
LC_ALL=C.UTF-8 wine "$program_files/Uninstall.exe" >/dev/null 2>&1 &
check "uninstaller in the install language" wait_for 120 uninstaller_shown 'Deinstalator Tovik'
check "uninstaller asks for no language" bash -c "! xdotool search --onlyvisible --name '^Installer Language' >/dev/null 2>&1"
window=$(uninstaller_window 'Deinstalator Tovik' || uninstaller_window 'Installer Language' || true)
[ -z "$window" ] || xdotool key --window "$window" Escape 2>/dev/null
wait_for 60 bash -c "! xdotool search --onlyvisible --name '^(Deinstalator Tovik|Installer Language)' >/dev/null 2>&1" || true

echo "== silent uninstall"
wine "$program_files/Uninstall.exe" /S
wineserver -w
left_over() { [ ! -e "$program_files" ] || [ -z "$(find "$program_files" -type f)" ]; }
check "no program file left" wait_for 60 left_over
check "Start-menu entries gone" test ! -e "$start_menu/Tovik.lnk" -a ! -e "$start_menu/Tovik Display.lnk" -a ! -e "$start_menu/Odinstaluj.lnk"
check "Apps and features entry gone" bash -c "! wine reg query '$uninstall_key' >/dev/null 2>&1"
check "no empty vendor key left" bash -c "! wine reg query 'HKLM\Software\Tovik' >/dev/null 2>&1"
check "settings in HKCU kept" test "$(settings_count)" = 27

[ "$failures" -eq 0 ]
