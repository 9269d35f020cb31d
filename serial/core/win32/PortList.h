// The serial ports present on Windows: the COM names of the registry's device map
// (HKEY_LOCAL_MACHINE\HARDWARE\DEVICEMAP\SERIALCOMM), each with the system's description where
// SetupAPI knows its device. Qt-free, so that a Windows build needs no serial module of Qt.
#pragma once

#include <string>
#include <vector>

namespace serial {

struct PresentPort {
  std::string name;         // "COM3"
  std::string description;  // "USB Serial Port"; empty where the system gives none
  bool operator==(const PresentPort&) const = default;
};

// In the order of their numbers (COM2 before COM10), both texts UTF-8. No map means no ports
// (Windows makes it with the first port); a map that cannot be read throws std::runtime_error with
// the reason in the operator's words.
std::vector<PresentPort> PresentPorts();

}  // namespace serial
