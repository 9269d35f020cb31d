// The serial ports present on Windows: the COM names of the registry's device map
// (HKEY_LOCAL_MACHINE\HARDWARE\DEVICEMAP\SERIALCOMM), each with the system's description where
// SetupAPI knows its device. Qt-free, so that a Windows build needs no serial module of Qt.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace serial {

struct PresentPort {
  std::string name;         // "COM3"
  std::string description;  // "USB Serial Port"; empty where the system gives none
  bool operator==(const PresentPort&) const = default;
};

// The registry's error where its device map cannot be read; the operator's words for it are
// serial/PortWords'.
class PortMapUnreadable : public std::runtime_error {
 public:
  explicit PortMapUnreadable(long code)
      : std::runtime_error("SERIALCOMM: " + std::to_string(code)), code(code) {}
  long code;
};

// In the order of their numbers (COM2 before COM10), both texts UTF-8. No map means no ports
// (Windows makes it with the first port); a map that cannot be read throws PortMapUnreadable.
std::vector<PresentPort> PresentPorts();

}  // namespace serial
