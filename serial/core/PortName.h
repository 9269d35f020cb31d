// Port names and the devices they open on this platform.
#pragma once

#include <string>

namespace serial {

// Whether the operator may give a port this name: it must name something, so an empty name or
// one of spaces alone is refused wherever a name is given (command line, settings dialog).
inline bool UsablePortName(const std::string& portName) {
  return portName.find_first_not_of(" \t") != std::string::npos;
}

// Linux: "COMn" (n >= 1) is /dev/ttyS<n-1>, a name beginning with "/" is a path as it stands,
// any other name is /dev/<name>. The name is used whole.
std::string PortDevicePath(const std::string& portName);

// A bare pseudo-terminal number (/dev/pts/N): it belongs to whoever gets it next, so it is never
// watched for nor opened from saved settings. Never on Windows.
bool IsPtyNumber(const std::string& portName);

// True when the path, symbolic links followed, is a character device in a range of
// /proc/tty/drivers. Only such a device may ever be opened.
bool IsTerminalDevice(const std::string& path);

}  // namespace serial
