/*
 * Maps COM names in capitals to the description and instance id of the device SetupAPI lists under
 * them. PortDevices walks the present devices of each class and reads the name from the device's
 * registry key; DeviceBehind builds that whole map anew for a single lookup. Stored and sought
 * names must both pass through Upper, or spellings such as com3 and COM3 would not meet.
 */
#include "serial/core/win32/PortDevices.h"

#include <setupapi.h>
// Before devguid.h, so that it defines the class GUIDs here.
#include <initguid.h>

#include <devguid.h>

#include <iterator>
#include <utility>

namespace serial {

std::string Utf8(const std::wstring& text) {
  // The conversion call fails on a length of zero, so empty text never reaches it.
  if (text.empty()) return {};
  const int n =
      WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
  std::string out(size_t(n > 0 ? n : 0), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), out.data(), n, nullptr, nullptr);
  return out;
}

std::wstring TextOf(const BYTE* data, DWORD size, DWORD type) {
  if (type != REG_SZ) return {};
  // The size is in bytes and the data may lack an ending zero, so the length bounds the text: COM3
  // with its zero is 10 bytes, 5 characters, cut to 4.
  std::wstring text(reinterpret_cast<const wchar_t*>(data), size / sizeof(wchar_t));
  return text.substr(0, text.find(L'\0'));
}

std::wstring Upper(std::wstring text) {
  for (wchar_t& c : text)
    if (c >= L'a' && c <= L'z') c = wchar_t(c - L'a' + L'A');
  return text;
}

std::map<std::wstring, PortDevice> PortDevices(DeviceClasses classes) {
  std::map<std::wstring, PortDevice> out;
  for (const GUID* deviceClass : {&GUID_DEVCLASS_PORTS, &GUID_DEVCLASS_MODEM}) {
    // Ports come first in the list, so stopping here leaves out just the modems.
    if (deviceClass == &GUID_DEVCLASS_MODEM && classes != DeviceClasses::kPortsAndModems) break;
    HDEVINFO set = SetupDiGetClassDevsW(deviceClass, nullptr, nullptr, DIGCF_PRESENT);
    if (set == INVALID_HANDLE_VALUE) continue;
    SP_DEVINFO_DATA device{};
    device.cbSize = sizeof device;
    for (DWORD i = 0; SetupDiEnumDeviceInfo(set, i, &device); ++i) {
      HKEY key = SetupDiOpenDevRegKey(set, &device, DICS_FLAG_GLOBAL, 0, DIREG_DEV, KEY_READ);
      if (key == INVALID_HANDLE_VALUE) continue;
      BYTE data[512];
      DWORD size = sizeof data, type = 0;
      const LONG e = RegQueryValueExW(key, L"PortName", nullptr, &type, data, &size);
      RegCloseKey(key);
      // A name too long for the buffer fails with ERROR_MORE_DATA, and the device is skipped like
      // one without a name.
      const std::wstring port = e == ERROR_SUCCESS ? TextOf(data, size, type) : std::wstring();
      if (port.empty()) continue;
      PortDevice found;
      size = 0;
      if (SetupDiGetDeviceRegistryPropertyW(set, &device, SPDRP_DEVICEDESC, &type, data,
                                            sizeof data, &size))
        found.description = Utf8(TextOf(data, size, type));
      wchar_t instance[512] = {};
      if (SetupDiGetDeviceInstanceIdW(set, &device, instance, DWORD(std::size(instance)), nullptr))
        found.instance = Utf8(instance);
      // The first device under a name stays, so a port wins over a modem with the same one.
      out.emplace(Upper(port), std::move(found));
    }
    SetupDiDestroyDeviceInfoList(set);
  }
  return out;
}

PortDevice DeviceBehind(const std::string& comName, DeviceClasses classes) {
  const int n = MultiByteToWideChar(CP_UTF8, 0, comName.data(), int(comName.size()), nullptr, 0);
  std::wstring name(size_t(n > 0 ? n : 0), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, comName.data(), int(comName.size()), name.data(), n);
  const std::map<std::wstring, PortDevice> devices = PortDevices(classes);
  const auto found = devices.find(Upper(name));
  return found != devices.end() ? found->second : PortDevice();
}

}  // namespace serial
