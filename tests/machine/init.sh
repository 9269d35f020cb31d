#!/bin/busybox sh
# The test machine's /init: loads the modules listed in /modules (in dependency order), puts the
# host's root (read-only over 9p) under a tmpfs overlay, mounts the writable share at
# /machine-out and runs the script named by tovik.script= in a chroot there, then powers off.
/bin/busybox --install -s /bin
mount -t proc proc /proc
mount -t sysfs sys /sys
mount -t devtmpfs dev /dev
while read -r module; do
  insmod "/modules.d/$module" || echo "init: insmod $module failed"
done </modules
script=$(sed -n 's/.*tovik\.script=\([^ ]*\).*/\1/p' /proc/cmdline)
mkdir -p /host /rw /newroot
mount -t 9p -o trans=virtio,version=9p2000.L,ro host /host
mount -t tmpfs -o size=768m tmpfs /rw
mkdir -p /rw/upper /rw/work
mount -t overlay overlay -o lowerdir=/host,upperdir=/rw/upper,workdir=/rw/work /newroot
mkdir -p /newroot/machine-out
mount -t 9p -o trans=virtio,version=9p2000.L out /newroot/machine-out
mount -t proc proc /newroot/proc
mount -t sysfs sys /newroot/sys
mount -t devtmpfs dev /newroot/dev
mkdir -p /newroot/dev/pts /newroot/dev/shm
mount -t devpts -o ptmxmode=666,newinstance devpts /newroot/dev/pts
ln -sf pts/ptmx /newroot/dev/ptmx
mount -t tmpfs tmpfs /newroot/dev/shm
# /tmp stays the overlay's, writable in memory: a tmpfs there would hide a build under the host's
# /tmp.
mount -t tmpfs tmpfs /newroot/run
echo "init: running $script"
chroot /newroot /bin/bash "$script" /machine-out
echo "init: done"
sync
poweroff -f
