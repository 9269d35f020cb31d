#include "serial/core/win32/PortList.h"

#include <windows.h>

#include <algorithm>
#include <map>
#include <utility>

#include "serial/core/win32/PortDevices.h"

namespace serial {
namespace {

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
  throw PortMapUnreadable(code);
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

  const std::map<std::wstring, PortDevice> devices = PortDevices(DeviceClasses::kPortsAndModems);
  std::vector<PresentPort> out;
  for (const std::wstring& name : names) {
    const auto found = devices.find(Upper(name));
    out.push_back({Utf8(name), found != devices.end() ? found->second.description : std::string()});
  }
  return out;
}

}  // namespace serial
