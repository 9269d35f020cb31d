/*
 * Words port errors for Linux: the device path is shown whole and the error code is left to
 * ErrnoWords.
 */
#include "serial/PortWordsSystem.h"

#include "common/Cp1250Literal.h"
#include "common/ErrnoWords.h"

namespace serial {

const char* const kSystemName = "Linux";

std::string DeviceWords(const std::string& path) {
  return path;
}

std::string NoDeviceWords(const std::string& path) {
  return "brak urządzenia "_cp1250 + path;
}

std::string SystemErrorWords(int code) {
  return ErrnoWords(code);
}

}  // namespace serial
