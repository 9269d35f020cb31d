#!/usr/bin/env bash
# Runs inside the test machine (run.sh boots it): the scenarios on the real drivers, each one's
# output in OUT/<name>.log and its result as a "PASS name" or "FAIL name" line in OUT/results.
# The host's side of a scenario waits on files in OUT: the machine writes OUT/<name>.ready, the
# host answers with OUT/<name>.host.
set -uo pipefail
out=$1
here=$(cd "$(dirname "$0")" && pwd)
build=$(cat "$out/build")
export QT_QPA_PLATFORM=offscreen HOME=/root XDG_RUNTIME_DIR=/run/user0
mkdir -p "$XDG_RUNTIME_DIR" "$HOME"
chmod 700 "$XDG_RUNTIME_DIR"

result() {
  echo "$1 $2" >>"$out/results"
  echo "== $1 $2 ($(($(date +%s) - started)) s)"
}
# Waits up to $2 seconds for the host's answer to $1.
host_answer() {
  local i
  for ((i = 0; i < $2 * 10; i++)); do
    [[ -f $out/$1.host ]] && return 0
    sleep 0.1
  done
  return 1
}

echo "machine: kernel $(uname -r), $(nproc) processors"
ls -l /dev/ttyS* /dev/ttyUSB* 2>/dev/null
cat /proc/tty/driver/serial 2>/dev/null | head -4

# 1. The 8250 in its loopback: the main window through every frame and rate of the dialog, the
# bytes back, the switches and the lamps.
started=$(date +%s)
if TOVIK_MACHINE_UART=/dev/ttyS1 timeout 300 "$build/tests/machine/tst_machine" \
  frames rates bytesComeBack switchesLightLamps >"$out/uart.log" 2>&1; then
  result PASS uart
else
  result FAIL uart
fi

# 1b. The serial core's own tests that take a line, on the same UART in its loopback. The ones a
# loop cannot carry say why they are skipped; their reasons are repeated here.
started=$(date +%s)
if TOVIK_MACHINE_UART=/dev/ttyS1 timeout 240 "$build/tests/serial_core/serial_core_tests" \
  --gtest_filter='Machine/*' >"$out/uart-core.log" 2>&1 &&
  grep -q '^\[  PASSED  \] [1-9]' "$out/uart-core.log"; then
  result PASS uart-core
else
  result FAIL uart-core
fi
awk '/^\[ RUN      \]/ { name = $NF } /: Skipped$/ { getline why; print "uart-core: skipped " name ": " why }' \
  "$out/uart-core.log"

# 2. The FTDI adapter on ftdi_sio, unplugged and plugged by the host.
started=$(date +%s)
if TOVIK_MACHINE_OUT=$out timeout 400 "$build/tests/machine/machine_usb_tests" >"$out/usb.log" 2>&1 &&
  [[ -f $out/usb-display.ok ]]; then
  result PASS usb
else
  result FAIL usb
fi

# 3. The display on the same 8250 port, its loop cleared, the host's Tovik on the far end of its
# chardev. (ttyS2 shares its interrupt with the console's ttyS0, which loses its edges.)
started=$(date +%s)
"$build/display/tovik-display" --port /dev/ttyS1 --no-window --print >"$out/display.log" \
  2>"$out/display.err" &
display=$!
# The UART drops what came before the port's opening: the host sends once the display has its
# line ("line=" follows the opening).
for ((i = 0; i < 600; i++)); do
  grep -q '^line=' "$out/display.log" 2>/dev/null && break
  sleep 0.1
done
touch "$out/display.ready"
if host_answer display 120 && grep -q 'shown="    1234"' "$out/display.log"; then
  result PASS display
else
  result FAIL display
fi
kill "$display" 2>/dev/null
wait "$display" 2>/dev/null

touch "$out/finished"
