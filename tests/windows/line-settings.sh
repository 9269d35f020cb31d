#!/usr/bin/env bash
# What SetCommState did to the settings port (TOVIK_WIN_SETTINGS_PORT, COM42 of the Windows
# stage), read with termios from the Linux side: 115200 bit/s and two stop bits.
set -euo pipefail
settings=$(stty -F "${TOVIK_WIN_WORK:?set by the Windows stage}/tty42" -a)
if grep -q 'speed 115200 baud' <<<"$settings" && grep -qw cstopb <<<"$settings"; then
  echo "115200 bit/s, two stop bits: OK"
else
  echo "expected 115200 bit/s and cstopb, found:"
  echo "$settings"
  exit 1
fi
