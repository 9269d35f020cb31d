/*
 * Words port errors for Windows: the device prefix is dropped from paths, common system codes get
 * a Polish phrase in CP1250, and the others are shown by number.
 */
#include "serial/PortWordsSystem.h"

#include <windows.h>

#include "common/Cp1250Literal.h"

namespace serial {

const char* const kSystemName = "Windows";

// "\\.\COM12" is COM12 to the operator.
std::string DeviceWords(const std::string& path) {
  // Searching back from position 0 matches at the start alone, so a path without the prefix
  // returns whole.
  return path.rfind("\\\\.\\", 0) == 0 ? path.substr(4) : path;
}

std::string NoDeviceWords(const std::string& path) {
  return "brak portu " + DeviceWords(path);
}

std::string SystemErrorWords(int code) {
  switch (code) {
    case ERROR_FILENAME_EXCED_RANGE:
      return "za długa nazwa"_cp1250;
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
      return "zła nazwa"_cp1250;
    case ERROR_ACCESS_DENIED:
      return "brak dostępu"_cp1250;
    case ERROR_GEN_FAILURE:
    case ERROR_NOT_READY:
      return "urządzenie nie odpowiada"_cp1250;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return "brak pamięci"_cp1250;
  }
  return "błąd systemu nr "_cp1250 + std::to_string(code);
}

}  // namespace serial
