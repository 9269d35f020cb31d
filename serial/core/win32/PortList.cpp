#include "serial/core/win32/PortList.h"

#include <windows.h>

#include <setupapi.h>
// Before devguid.h, so that it defines the class GUIDs here.
#include <initguid.h>

#include <devguid.h>

#include <algorithm>
#include <map>
#include <stdexcept>
#include <utility>

#include "common/Cp1250Literal.h"

namespace serial {
namespace {

std::string Utf8(const std::wstring& text) {
  if (text.empty()) return {};
  const int n =
      WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
  std::string out(size_t(n > 0 ? n : 0), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), out.data(), n, nullptr, nullptr);
  return out;
}

// A REG_SZ value's text without its ending zero; empty for a missing value or another type.
std::wstring TextOf(const BYTE* data, DWORD size, DWORD type) {
  if (type != REG_SZ) return {};
  std::wstring text(reinterpret_cast<const wchar_t*>(data), size / sizeof(wchar_t));
  return text.substr(0, text.find(L'\0'));
}

std::wstring Upper(std::wstring text) {
  for (wchar_t& c : text)
    if (c >= L'a' && c <= L'z') c = wchar_t(c - L'a' + L'A');
  return text;
}

// The DEVICEDESC of each present port or modem by its upper-case COM name. A port SetupAPI does
// not know (a driver that fills the map alone) simply has none.
std::map<std::wstring, std::string> Descriptions() {
  std::map<std::wstring, std::string> out;
  for (const GUID* deviceClass : {&GUID_DEVCLASS_PORTS, &GUID_DEVCLASS_MODEM}) {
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
      const std::wstring port = e == ERROR_SUCCESS ? TextOf(data, size, type) : std::wstring();
      if (port.empty()) continue;
      size = 0;
      if (SetupDiGetDeviceRegistryPropertyW(set, &device, SPDRP_DEVICEDESC, &type, data,
                                            sizeof data, &size))
        out.emplace(Upper(port), Utf8(TextOf(data, size, type)));
    }
    SetupDiDestroyDeviceInfoList(set);
  }
  return out;
}

// COM2 before COM10: the text before the number, then the number.
bool ListedBefore(const std::wstring& a, const std::wstring& b) {
  const auto split = [](const std::wstring& name) {
    size_t digits = name.size();
    while (digits > 0 && name[digits - 1] >= L'0' && name[digits - 1] <= L'9') --digits;
    const std::wstring number = name.substr(digits).substr(0, 9);
    return std::make_pair(Upper(name.substr(0, digits)), number.empty() ? -1L : std::stol(number));
  };
  return split(a) < split(b);
}

[[noreturn]] void Unreadable(LONG code) {
  throw std::runtime_error("Nie można odczytać listy portów z rejestru (kod "_cp1250 +
                           std::to_string(code) + ")");
}

}  // namespace

std::vector<PresentPort> PresentPorts() {
  HKEY map = nullptr;
  LONG e = RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, KEY_QUERY_VALUE,
                         &map);
  if (e == ERROR_FILE_NOT_FOUND) return {};
  if (e != ERROR_SUCCESS) Unreadable(e);
  DWORD longestName = 0, longestData = 0;
  e = RegQueryInfoKeyW(map, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                       &longestName, &longestData, nullptr, nullptr);
  if (e != ERROR_SUCCESS) {
    RegCloseKey(map);
    Unreadable(e);
  }
  // The device name each value is named for is of no use here; only its COM name is.
  std::wstring valueName(longestName + 1, L'\0');
  std::vector<BYTE> data(longestData + sizeof(wchar_t));
  std::vector<std::wstring> names;
  for (DWORD i = 0;; ++i) {
    DWORD nameSize = DWORD(valueName.size()), size = DWORD(data.size()), type = 0;
    e = RegEnumValueW(map, i, valueName.data(), &nameSize, nullptr, &type, data.data(), &size);
    if (e == ERROR_NO_MORE_ITEMS) break;
    // A value that grew since the sizes were taken belongs to a port that is coming or going.
    if (e == ERROR_MORE_DATA) continue;
    if (e != ERROR_SUCCESS) {
      RegCloseKey(map);
      Unreadable(e);
    }
    std::wstring name = TextOf(data.data(), size, type);
    if (!name.empty()) names.push_back(std::move(name));
  }
  RegCloseKey(map);
  // The map's own order is the registry's: Windows keeps the order of arrival, Wine sorts by
  // device name.
  std::stable_sort(names.begin(), names.end(), ListedBefore);

  const std::map<std::wstring, std::string> descriptions = Descriptions();
  std::vector<PresentPort> out;
  for (const std::wstring& name : names) {
    const auto found = descriptions.find(Upper(name));
    out.push_back({Utf8(name), found != descriptions.end() ? found->second : std::string()});
  }
  return out;
}

}  // namespace serial
