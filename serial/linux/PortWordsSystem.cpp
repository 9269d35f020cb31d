#include "serial/PortWordsSystem.h"

namespace serial {

const char* const kSystemName = "Linux";

std::string DeviceWords(const std::string& path) {
  return path;
}

std::string NoDeviceWords(const std::string& path) {
  return "brak urzadzenia " + path;
}

}  // namespace serial
