#!/usr/bin/env bash
# The test machine stage: boots Debian's kernel in QEMU (plain emulation) with a 16550A UART and
# runs the scenarios of inside.sh on its real drivers, the host's build seen through the host's
# root (read-only over 9p, under a tmpfs overlay). One boot for every scenario. Exits 77 (CTest's
# skip) with the reason where QEMU, busybox or the kernel cannot be had.
# Usage: run.sh BUILD_DIR
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:?build folder}" && pwd)
work=$build/machine
limit=${TOVIK_MACHINE_LIMIT:-600}  # seconds for the whole boot
skip() {
  echo "SKIP machine stage: $*"
  exit 77
}

command -v qemu-system-x86_64 >/dev/null || skip "no qemu-system-x86_64 (package qemu-system-x86)"
command -v socat >/dev/null || skip "no socat"
busybox=$(command -v busybox) || skip "no busybox (package busybox-static)"
file -L "$busybox" 2>/dev/null | grep -q 'statically linked' ||
  skip "$busybox is not static (package busybox-static)"
kernel=$("$here/get-kernel.sh") || skip "the kernel cannot be had (see above)"
version=$(basename "$kernel")
for program in tests/machine/tst_machine tests/machine/machine_usb_tests \
  tests/serial_core/serial_core_tests display/tovik-display; do
  [[ -x $build/$program ]] || skip "$build/$program is not built"
done

rm -rf "$work"
mkdir -p "$work/initramfs"/{bin,dev,proc,sys,modules.d} "$work/out"
out=$work/out
echo "$build" >"$out/build"

# The initramfs: busybox, the modules for 9p, the overlay and USB serial adapters, each after
# the ones it depends on (modules.dep).
moddir=$kernel/lib/modules/$version
declare -A loaded=()
order=()
add_module() {
  local path=$1 deps dep
  [[ -n ${loaded[$path]:-} ]] && return
  loaded[$path]=1
  deps=$(sed -n "s|^$path: *||p" "$moddir/modules.dep")
  for dep in $deps; do add_module "$dep"; done
  order+=("$path")
}
for name in virtio_pci 9pnet_virtio 9p overlay xhci-pci ftdi_sio; do
  path=$(grep -o "^[^:]*/$name\.ko" "$moddir/modules.dep" | head -n 1)
  [[ -n $path ]] || skip "kernel $version has no module $name"
  add_module "$path"
done
for path in "${order[@]}"; do
  cp "$moddir/$path" "$work/initramfs/modules.d/"
  basename "$path" >>"$work/initramfs/modules"
done
cp "$busybox" "$work/initramfs/bin/busybox"
cp "$here/init.sh" "$work/initramfs/init"
(cd "$work/initramfs" && find . | "$busybox" cpio -o -H newc 2>/dev/null | gzip -1) >"$work/initramfs.cpio.gz"

echo "machine: kernel $version, modules ${#order[@]}, limit $limit s"
started=$(date +%s)
qemu-system-x86_64 -machine q35 -accel tcg,thread=multi -smp 2 -m 1536 \
  -kernel "$kernel/boot/vmlinuz-$version" -initrd "$work/initramfs.cpio.gz" \
  -append "console=ttyS0 panic=-1 quiet tovik.script=$here/inside.sh" \
  -display none -no-reboot -monitor "unix:$work/monitor.sock,server,nowait" \
  -serial "file:$work/console.log" \
  -chardev "socket,id=s1,path=$work/ttyS1.sock,server=on,wait=off" -serial chardev:s1 \
  -device qemu-xhci,id=xhci \
  -chardev "socket,id=c1,path=$work/c1.sock,server=on,wait=off" \
  -device usb-serial,id=u1,chardev=c1,serial=AAA111 \
  -chardev "socket,id=c2,path=$work/c2.sock,server=on,wait=off" \
  -virtfs local,path=/,mount_tag=host,security_model=none,readonly=on \
  -virtfs "local,path=$out,mount_tag=out,security_model=none" \
  >"$work/qemu.log" 2>&1 &
qemu=$!
helpers=()
cleanup() {
  kill "$qemu" "${helpers[@]}" 2>/dev/null
  wait 2>/dev/null
}
trap cleanup EXIT

# The host's side of the display scenario: Tovik on the far end of ttyS1's chardev (the UART's
# loop keeps it out of the loopback scenario).
serve_display() {
  local i
  for ((i = 0; i < 100; i++)); do
    [[ -S $work/ttyS1.sock ]] && break
    sleep 0.1
  done
  socat "UNIX-CONNECT:$work/ttyS1.sock" "pty,raw,echo=0,link=$work/ttyS1-far" 2>"$work/socat-s1.log" &
  helpers+=($!)
}
serve_display
# The adapters' far ends: the first one leads to the host's display; each attaches only once
# its chardev has a client.
socat "UNIX-CONNECT:$work/c1.sock" "pty,raw,echo=0,link=$work/usb-far" 2>"$work/socat-c1.log" &
helpers+=($!)
socat "UNIX-CONNECT:$work/c2.sock" "pty,raw,echo=0,link=$work/usb2-far" 2>"$work/socat-c2.log" &
helpers+=($!)
for ((i = 0; i < 100; i++)); do
  [[ -e $work/usb-far ]] && break
  sleep 0.1
done
QT_QPA_PLATFORM=offscreen "$build/display/tovik-display" --port "$work/usb-far" --no-window \
  --print >"$work/usb-display.log" 2>&1 &
usb_display=$!
helpers+=($!)

# A monitor command; what QEMU answers goes to the log (its line editing stripped).
monitor() {
  echo "$1" | socat -t 1 - "UNIX-CONNECT:$work/monitor.sock" 2>&1 |
    tr -cd '[:print:]\n' | grep -v '^(qemu)\|^QEMU' >>"$work/monitor.log"
}
# What the machine's USB test asks of the host, one request at a time.
answer_usb() {
  local n=$((usb_answered + 1)) request
  [[ -f $out/usb.req.$n ]] || return
  read -r request <"$out/usb.req.$n"
  echo "host: $request" >>"$work/monitor.log"
  case $request in
    "plug AAA111") monitor "device_add usb-serial,id=u1,chardev=c1,serial=AAA111" ;;
    "plug AAA111 at 4") monitor "device_add usb-serial,id=u1,chardev=c1,serial=AAA111,bus=xhci.0,port=4" ;;
    "plug BBB222") monitor "device_add usb-serial,id=u2,chardev=c2,serial=BBB222" ;;
    "unplug AAA111") monitor "device_del u1" ;;
    "unplug BBB222") monitor "device_del u2" ;;
    bulk)
      # The display had its frame: the adapter's far end is the megabyte's now.
      kill "$usb_display" 2>/dev/null
      wait "$usb_display" 2>/dev/null
      # The display left its line marking errors in the stream (a 0xFF read twice).
      stty -F "$work/usb-far" raw -echo
      head -c 1048576 <"$work/usb-far" >"$work/bulk-got.bin" &
      bulk_reader=$!
      cat "$out/bulk.bin" >"$work/usb-far" &
      helpers+=($bulk_reader $!)
      ;;
    bulk-check)
      for ((i = 0; i < 600; i++)); do
        kill -0 "$bulk_reader" 2>/dev/null || break
        sleep 0.2
      done
      cmp -s "$work/bulk-got.bin" "$out/bulk.bin" && touch "$out/bulk.ok"
      ;;
    frame-sent)
      for ((i = 0; i < 300; i++)); do
        grep -q 'shown="    1234"' "$work/usb-display.log" && break
        sleep 0.2
      done
      grep -q 'shown="    1234"' "$work/usb-display.log" && touch "$out/usb-display.ok"
      ;;
  esac
  touch "$out/usb.ack.$n"
  usb_answered=$n
}
usb_answered=0
answered_display=
while kill -0 "$qemu" 2>/dev/null; do
  answer_usb
  if [[ -f $out/display.ready && -z $answered_display ]]; then
    answered_display=1
    TOVIK_MACHINE_LINE=$work/ttyS1-far QT_QPA_PLATFORM=offscreen timeout 120 \
      "$build/tests/machine/tst_machine" sendsFrame >"$work/host-display.log" 2>&1
    for ((i = 0; i < 300; i++)); do
      grep -q 'shown="    1234"' "$out/display.log" 2>/dev/null && break
      sleep 0.2
    done
    touch "$out/display.host"
  fi
  if (($(date +%s) - started > limit)); then
    echo "machine: no end within $limit s"
    break
  fi
  sleep 0.2
done
elapsed=$(($(date +%s) - started))

echo "--- console (last lines)"
tail -n 40 "$work/console.log"
for log in "$out"/*.log "$work/host-display.log" "$work/usb-display.log" "$work/monitor.log"; do
  [[ -f $log ]] || continue
  echo "--- $(basename "$log") (last lines)"
  tail -n 30 "$log"
done
echo "--- results after $elapsed s"
[[ -f $out/results ]] && cat "$out/results"
status=0
[[ -f $out/finished ]] || { echo "machine: the scenarios did not finish"; status=1; }
grep -q '^FAIL' "$out/results" 2>/dev/null && status=1
[[ -s $out/results ]] || status=1
exit $status
