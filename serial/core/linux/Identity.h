// Reading what a port name leads to on Linux: the node and link stamps, the tty driver's kind and,
// for a USB adapter, its identity from sysfs. The roots are parameters so that tests can feed a
// small tree shaped like an adapter's.
#pragma once

#include <cstdint>
#include <string>

#include "serial/core/DeviceIdentity.h"

namespace serial {

enum class TtyDriverKind { kNone, kSerial, kPtySlave };

// The kind /proc/tty/drivers gives the device number: only serial lines and pty slaves count.
TtyDriverKind TtyDriver(unsigned major, unsigned minor);

// A user's name, or the number when it has none.
std::string UserName(uint32_t uid);

// The tty's name under sysRoot/class/tty for a device number (sysRoot/dev/char/MAJ:MIN); empty
// when sysfs has none.
std::string TtyName(const std::string& sysRoot, unsigned major, unsigned minor);

// The USB adapter port behind the tty ttyName (sysRoot/class/tty/NAME/device, up to the USB
// device); false when it is not a USB adapter's.
bool ReadUsbPort(const std::string& sysRoot, const std::string& ttyName, UsbPort& out);

// The name under devRoot of the tty that is that adapter port now; empty when none is.
std::string FindUsbPort(const std::string& sysRoot, const std::string& devRoot, const UsbPort& usb);

// Whether the tty of device number rdev is some process's controlling terminal, as the processes
// under procRoot tell it (a tty's session is told only to its own processes, so it is asked of
// them).
bool IsControllingTerminal(uint64_t rdev, const std::string& procRoot = "/proc");

// What path leads to now; kind kAbsent when nothing (or a dangling link) is there.
DeviceId ReadDeviceId(const std::string& path, const std::string& sysRoot = "/sys");

}  // namespace serial
