// The settings store in the registry, read and written directly to check what it leaves there.
#include <gtest/gtest.h>
#include <windows.h>

#include "../serial_core/FakeLine.h"
#include "serial/core/SerialPort.h"
#include "serial/core/SettingsCodec.h"
#include "serial/core/win32/RegistryStore.h"

namespace {

// Saves and loads port settings through the registry store, while Raw and PutRaw go past the store
// to the registry itself, to see what it wrote or to plant what it must cope with. Loading is
// checked on a second port, so that a value can only have come from the registry. The process id
// in the key path keeps simultaneous runs apart; tests of one process share the path, and TearDown
// is what gives the next one an empty start.
class Registry : public ::testing::Test {
 protected:
  // A key path of the test's own below HKEY_CURRENT_USER, removed afterwards.
  const std::string keyPath = "Software\\TovikTest" + std::to_string(GetCurrentProcessId());
  const std::string section = "Tovik";
  serial::RegistryStore store;
  serial::SteadyClock clock;
  support::PumpedHandOff handOff;

  // Takes the key with its section below it. The result is ignored, so a test that left no key
  // behind does not fail here.
  void TearDown() override { RegDeleteTreeA(HKEY_CURRENT_USER, keyPath.c_str()); }

  std::unique_ptr<TSerialPort> MakePort() {
    // No device opens: the port stays closed whatever is loaded.
    std::map<std::string, fake::Line> none;
    static fake::SimTime time;
    return std::make_unique<TSerialPort>(std::make_unique<fake::SimFactory>(time, none), clock,
                                         handOff, store);
  }

  // The raw value: its type and bytes.
  std::pair<DWORD, std::string> Raw(const std::string& name) {
    HKEY key;
    std::string sub = keyPath + "\\" + section;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, sub.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
      return {REG_NONE, "<no key>"};
    DWORD type = 0, size = 0;
    // Without a buffer this call gives only the type and the length in bytes; the second call then
    // fills a string of that length. Zero bytes count as data, so a caller can tell whether a text
    // was stored with its ending zero.
    RegQueryValueExA(key, name.c_str(), nullptr, &type, nullptr, &size);
    std::string data(size, '\0');
    RegQueryValueExA(key, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(data.data()),
                     &size);
    RegCloseKey(key);
    return {type, data};
  }

  // Makes the section if it is not there yet. Type and size are passed on as given, so they need
  // not suit the data. A failed ASSERT_EQ leaves only this helper, and the calling test goes on.
  void PutRaw(const std::string& name, DWORD type, const void* data, DWORD size) {
    HKEY key;
    std::string sub = keyPath + "\\" + section;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, sub.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueExA(key, name.c_str(), 0, type, static_cast<const BYTE*>(data), size);
    RegCloseKey(key);
  }
};

TEST_F(Registry, SavesEveryValueAsTextWithOneZeroByte) {
  auto port = MakePort();
  port->SetCommPort("COM7");
  port->SetFlowControl(serial::Flow(-5));
  port->SetParityErrorChar('\xB9');  // a letter of code page 1250, kept as its one byte
  port->SaveSettings(keyPath, section);
  // Starts from the defaults and repeats the values set on the port, so the loop also checks the
  // settings that the test never touched.
  serial::PortSettings expected;
  expected.commPort = "COM7";
  expected.flowControl = serial::Flow(-5);
  expected.parityErrorChar = '\xB9';
  expected.errorNoise = 2;
  for (const auto& [name, text] : serial::EncodeSettings(expected)) {
    if (name == "ErrorNoise") continue;  // the component's own starts at 2 here as well
    auto [type, data] = Raw(name);
    EXPECT_EQ(type, DWORD(REG_SZ)) << name;
    // The whole length is compared: "COM7" must be five bytes, and a missing or a second zero
    // fails.
    EXPECT_EQ(data, text + std::string(1, '\0')) << name;
  }
  // The length 2 is given because a string made from the bare literal would end before the zero.
  EXPECT_EQ(Raw("XONChar").second, std::string("\x11\0", 2));
  EXPECT_EQ(Raw("EventChar").second, std::string(1, '\0'));  // the character 0: empty text
}

TEST_F(Registry, LoadsWhatWasSaved) {
  auto port = MakePort();
  port->SetCommPort("\\\\.\\COM12");
  port->SetBaudRate(256000);
  port->SetXONLimDiv(90);
  port->SetXOFFChar('\x01');
  port->SetStripNullChars(true);
  port->SaveSettings(keyPath, section);
  auto loaded = MakePort();
  loaded->LoadSettings(keyPath, section);
  EXPECT_EQ(loaded->CommPort(), "\\\\.\\COM12");
  EXPECT_EQ(loaded->BaudRate(), 256000u);
  EXPECT_EQ(loaded->RTOCharDelayTime(), 43u);  // as stored, not derived again
  EXPECT_EQ(loaded->XONLimDiv(), 90);
  EXPECT_EQ(loaded->XOFFChar(), '\x01');
  EXPECT_TRUE(loaded->StripNullChars());
}

TEST_F(Registry, MissingSectionGivesDefaultsAndCreatesOnlyTheKeyPath) {
  auto port = MakePort();
  // Moves the rate off its default, so that a load which changed nothing would leave 300 and fail.
  port->SetBaudRate(300);
  port->LoadSettings(keyPath, section);
  EXPECT_EQ(port->BaudRate(), 9600u);
  EXPECT_EQ(port->CommPort(), "COM2");
  HKEY key;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, keyPath.c_str(), 0, KEY_READ, &key), ERROR_SUCCESS);
  // Both start at 1, so a query that failed could not pass for an empty key.
  DWORD subkeys = 1, values = 1;
  RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values, nullptr,
                   nullptr, nullptr, nullptr);
  RegCloseKey(key);
  EXPECT_EQ(subkeys, 0u);
  EXPECT_EQ(values, 0u);
}

// A value of another registry type takes its default, and the later values are still read.
class WrongType : public Registry, public ::testing::WithParamInterface<DWORD> {};
TEST_P(WrongType, TakesTheDefaultAndLoadingGoesOn) {
  auto port = MakePort();
  port->SetBaudRate(300);
  port->SetParityType(serial::Parity::kEven);
  port->SetTxQueueSize(512);
  port->SaveSettings(keyPath, section);
  // Three rates keep the outcomes apart: 19200 would mean the wrong type was accepted, 300 that
  // the saved value survived, and only 9600 is the default.
  const DWORD number = 19200;
  PutRaw("BaudRate", GetParam(), &number, sizeof number);
  auto loaded = MakePort();
  loaded->LoadSettings(keyPath, section);
  EXPECT_EQ(loaded->BaudRate(), 9600u);
  // Parity and queue size were saved with values other than the defaults, so finding them again
  // shows that loading went on past the bad entry.
  EXPECT_EQ(loaded->ParityType(), serial::Parity::kEven);
  EXPECT_EQ(loaded->TxQueueSize(), 512);
}
INSTANTIATE_TEST_SUITE_P(Types, WrongType,
                         ::testing::Values(DWORD(REG_DWORD), DWORD(REG_BINARY),
                                           DWORD(REG_MULTI_SZ)));

TEST_F(Registry, TextStoredWithoutItsZeroByteIsReadWhole) {
  auto port = MakePort();
  port->SaveSettings(keyPath, section);
  // The size 4 covers the letters of "COM9" and leaves out the literal's ending zero.
  PutRaw("CommPort", REG_SZ, "COM9", 4);
  // Six bytes: the 7, a zero and "junk". The number must end at the zero, giving 7 data bits.
  PutRaw("DataBits", REG_SZ, "7\0junk", 6);
  auto loaded = MakePort();
  loaded->LoadSettings(keyPath, section);
  EXPECT_EQ(loaded->CommPort(), "COM9");
  EXPECT_EQ(loaded->DataBits(), 7);
}

}  // namespace
