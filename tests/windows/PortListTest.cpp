// The Win32 port list over the registry's device map and SetupAPI devices that the test adds to
// Wine's throw-away prefix (run.sh's), as a driver and its installer would.
#include <gtest/gtest.h>
#include <windows.h>

#include <setupapi.h>
// Before devguid.h, so that it defines the class GUIDs here.
#include <initguid.h>

#include <devguid.h>

#include <algorithm>
#include <cstdlib>
#include <cwchar>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "serial/core/win32/PortDevices.h"
#include "serial/core/win32/PortList.h"

namespace serial {
void PrintTo(const PresentPort& port, std::ostream* out) {
  *out << port.name << " \"" << port.description << '"';
}
}  // namespace serial

namespace {

constexpr wchar_t kMap[] = L"HARDWARE\\DEVICEMAP\\SERIALCOMM";

// Values of the device map, removed again at the end.
class MapEntries {
 public:
  MapEntries() {
    // HKLM\HARDWARE is volatile, so a key made under it must be too.
    ok_ = RegCreateKeyExW(HKEY_LOCAL_MACHINE, kMap, 0, nullptr, REG_OPTION_VOLATILE, KEY_ALL_ACCESS,
                          nullptr, &key_, nullptr) == ERROR_SUCCESS;
  }
  ~MapEntries() {
    for (const std::wstring& name : added_) RegDeleteValueW(key_, name.c_str());
    if (key_) RegCloseKey(key_);
  }
  bool Add(const std::wstring& device, DWORD type, const void* data, DWORD size) {
    if (!ok_ || RegSetValueExW(key_, device.c_str(), 0, type, static_cast<const BYTE*>(data),
                               size) != ERROR_SUCCESS)
      return false;
    added_.push_back(device);
    return true;
  }
  bool AddText(const std::wstring& device, const std::wstring& comName) {
    return Add(device, REG_SZ, comName.c_str(), DWORD((comName.size() + 1) * sizeof(wchar_t)));
  }

 private:
  HKEY key_ = nullptr;
  bool ok_ = false;
  std::vector<std::wstring> added_;
};

// A present device of the Ports class, as a driver's installer makes it: its description and,
// in its device key, the COM name it took.
class PortsDevice {
 public:
  PortsDevice(const std::wstring& description, const std::wstring& portName) {
    set_ = SetupDiCreateDeviceInfoList(&GUID_DEVCLASS_PORTS, nullptr);
    device_.cbSize = sizeof device_;
    if (set_ == INVALID_HANDLE_VALUE ||
        !SetupDiCreateDeviceInfoW(set_, L"PORTS", &GUID_DEVCLASS_PORTS, nullptr, nullptr,
                                  DICD_GENERATE_ID, &device_))
      return;
    made_ = true;
    if (!SetupDiSetDeviceRegistryPropertyW(set_, &device_, SPDRP_DEVICEDESC,
                                           reinterpret_cast<const BYTE*>(description.c_str()),
                                           DWORD((description.size() + 1) * sizeof(wchar_t))) ||
        !SetupDiRegisterDeviceInfo(set_, &device_, 0, nullptr, nullptr, nullptr))
      return;
    HKEY key =
        SetupDiCreateDevRegKeyW(set_, &device_, DICS_FLAG_GLOBAL, 0, DIREG_DEV, nullptr, nullptr);
    if (key == INVALID_HANDLE_VALUE) return;
    ok_ =
        RegSetValueExW(key, L"PortName", 0, REG_SZ, reinterpret_cast<const BYTE*>(portName.c_str()),
                       DWORD((portName.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
    RegCloseKey(key);
  }
  ~PortsDevice() {
    if (made_) SetupDiRemoveDevice(set_, &device_);
    if (set_ != INVALID_HANDLE_VALUE) SetupDiDestroyDeviceInfoList(set_);
  }
  bool ok() const { return ok_; }
  std::string instance() {
    wchar_t id[512] = {};
    if (!SetupDiGetDeviceInstanceIdW(set_, &device_, id, DWORD(std::size(id)), nullptr)) return {};
    return std::string(id, id + wcslen(id));  // made by the test: plain ASCII
  }

 private:
  HDEVINFO set_ = INVALID_HANDLE_VALUE;
  SP_DEVINFO_DATA device_{};
  bool made_ = false;
  bool ok_ = false;
};

class PortList : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* work = std::getenv("TOVIK_WIN_WORK");
    if (!work || !*work)
      GTEST_SKIP() << "changes the machine's port map: only in run.sh's throw-away prefix";
  }
};

// The ports of the map that the test did not add, in the order listed.
std::vector<serial::PresentPort> Without(std::vector<serial::PresentPort> ports,
                                         const std::vector<serial::PresentPort>& before) {
  std::erase_if(ports, [&before](const serial::PresentPort& port) {
    return std::find(before.begin(), before.end(), port) != before.end();
  });
  return ports;
}

TEST_F(PortList, MapNamesByNumberWithTheirDevicesDescriptions) {
  // Wine's own map holds COM1 for /dev/ttyS0 where there is one, and none of the ports that
  // run.sh maps; whatever it holds stays as it is.
  const std::vector<serial::PresentPort> before = serial::PresentPorts();
  MapEntries map;
  PortsDevice usb(L"USB Serial Port", L"COM90");
  // Windows keeps COM names in capitals; a driver's own spelling still finds its map entry.
  PortsDevice polish(L"Port szeregowy \u0142\u0105cza", L"com100");
  ASSERT_TRUE(usb.ok() && polish.ok());
  ASSERT_TRUE(map.AddText(L"\\Device\\TovikVCP0", L"COM90"));
  ASSERT_TRUE(map.AddText(L"\\Device\\TovikSerial1", L"COM100"));
  ASSERT_TRUE(map.AddText(L"\\Device\\TovikVCP2", L"COM9"));

  const std::vector<serial::PresentPort> expected{
      {"COM9", ""},  // no device of its own: no description
      {"COM90", "USB Serial Port"},
      {"COM100", "Port szeregowy \xc5\x82\xc4\x85\x63za"},
  };
  EXPECT_EQ(Without(serial::PresentPorts(), before), expected);
}

// The device behind a COM name, in any spelling, is the one whose device key names it: what a
// port that comes back is known by.
TEST_F(PortList, DeviceBehindANameIsTheOneItsKeyNames) {
  PortsDevice usb(L"USB Serial Port", L"COM91");
  ASSERT_TRUE(usb.ok());
  const serial::PortDevice found = serial::DeviceBehind("com91", serial::DeviceClasses::kPorts);
  EXPECT_EQ(found.description, "USB Serial Port");
  EXPECT_FALSE(found.instance.empty());
  EXPECT_EQ(found.instance, usb.instance());
  EXPECT_TRUE(serial::DeviceBehind("COM92", serial::DeviceClasses::kPorts).instance.empty());
}

// What a map entry holds that names no port is left out.
class NotAName : public PortList,
                 public ::testing::WithParamInterface<std::pair<DWORD, std::wstring>> {};
TEST_P(NotAName, IsLeftOut) {
  const std::vector<serial::PresentPort> before = serial::PresentPorts();
  MapEntries map;
  const auto& [type, text] = GetParam();
  ASSERT_TRUE(map.Add(L"\\Device\\TovikOdd", type, text.c_str(),
                      DWORD((text.size() + 1) * sizeof(wchar_t))));
  ASSERT_TRUE(map.AddText(L"\\Device\\TovikAfter", L"COM93"));
  EXPECT_EQ(Without(serial::PresentPorts(), before),
            (std::vector<serial::PresentPort>{{"COM93", ""}}));
}
INSTANTIATE_TEST_SUITE_P(
    Values, NotAName,
    ::testing::Values(std::make_pair(DWORD(REG_SZ), std::wstring()),
                      std::make_pair(DWORD(REG_BINARY), std::wstring(L"COM94")),
                      std::make_pair(DWORD(REG_MULTI_SZ), std::wstring(L"COM95"))));

}  // namespace
