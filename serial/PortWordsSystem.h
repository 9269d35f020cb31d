// The words that differ by system (serial/linux, serial/win32): how the operator names a
// device there.
#pragma once

#include <string>

namespace serial {

extern const char* const kSystemName;  // "Linux", "Windows"

// The device whose path an open tried, as the operator names it: Linux's device path,
// Windows' port name.
std::string DeviceWords(const std::string& path);

// That no device answers to that path.
std::string NoDeviceWords(const std::string& path);

// An open's system error code (errno on Linux, Windows' own codes there) in words.
std::string SystemErrorWords(int code);

}  // namespace serial
