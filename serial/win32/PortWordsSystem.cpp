#include "serial/PortWordsSystem.h"

namespace serial {

const char* const kSystemName = "Windows";

// "\\.\COM12" is COM12 to the operator.
std::string DeviceWords(const std::string& path) {
  return path.rfind("\\\\.\\", 0) == 0 ? path.substr(4) : path;
}

std::string NoDeviceWords(const std::string& path) {
  return "brak portu " + DeviceWords(path);
}

}  // namespace serial
