#include "serial/core/PortName.h"

namespace serial {

// Windows: "\\.\" and the first 79 characters of the name.
std::string PortDevicePath(const std::string& portName) {
  return "\\\\.\\" + portName.substr(0, 79);
}

bool IsPtyNumber(const std::string&) {
  return false;
}

}  // namespace serial
