// SetupAPI's devices behind COM names, looked up in one place for the port list and for
// telling which device a name leads to.
#pragma once

#include <windows.h>

#include <map>
#include <string>

namespace serial {

struct PortDevice {
  std::string description;  // DEVICEDESC, UTF-8; empty where the device has none
  std::string instance;     // the device instance id
};

enum class DeviceClasses { kPorts, kPortsAndModems };

// The present devices of those classes whose device key names a COM port (PortName), by that
// name in capitals. A port that SetupAPI does not know (a driver that fills the device map
// alone) has none.
std::map<std::wstring, PortDevice> PortDevices(DeviceClasses classes);

// The device behind one COM name, in any spelling; empty where there is none.
PortDevice DeviceBehind(const std::string& comName, DeviceClasses classes);

// The wide texts of the registry and SetupAPI.
std::string Utf8(const std::wstring& text);
// A REG_SZ value's text without its ending zero; empty for a missing value or another type.
std::wstring TextOf(const BYTE* data, DWORD size, DWORD type);
std::wstring Upper(std::wstring text);

}  // namespace serial
