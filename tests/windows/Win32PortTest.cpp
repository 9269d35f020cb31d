// The Win32 back end on the ports run.sh maps into the Wine prefix: what is opened at all.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>

#include "serial/core/Clock.h"
#include "serial/core/Device.h"
#include "serial/core/SerialPort.h"
#include "tests/support/MemoryStore.h"
#include "tests/support/PumpedHandOff.h"

namespace {

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

class Win32Port : public ::testing::Test {
 protected:
  void SetUp() override {
    portName = Env("TOVIK_WIN_PORT");
    if (portName.empty()) GTEST_SKIP() << "TOVIK_WIN_PORT names no port (run by run.sh)";
  }
  std::unique_ptr<TSerialPort> MakePort(const std::string& name) {
    auto p =
        std::make_unique<TSerialPort>(serial::MakeSystemDeviceFactory(), clock, handOff, store);
    p->SetCommPort(name);
    return p;
  }
  std::string portName;
  serial::SteadyClock clock;
  support::PumpedHandOff handOff;
  support::MemoryStore store;
};

TEST_F(Win32Port, OpensAndCloses) {
  auto port = MakePort(portName);
  port->SetActive(true);
  EXPECT_TRUE(port->Active());
  port->SetActive(false);
  EXPECT_FALSE(port->Active());
  port->SetActive(true);
  EXPECT_TRUE(port->Active());
}

TEST_F(Win32Port, HeldByAnotherIsAFailedOpen) {
  auto first = MakePort(portName);
  first->SetActive(true);
  ASSERT_TRUE(first->Active());
  // Letter case does not make it another device.
  std::string lower = portName;
  for (char& c : lower) c = char(std::tolower(uint8_t(c)));
  auto second = MakePort(lower);
  second->SetActive(true);
  EXPECT_FALSE(second->Active());
  first->SetActive(false);
  second->SetActive(true);
  EXPECT_TRUE(second->Active());
}

// Names "\\.\" cannot lead to a comm device; each is a failed open and nothing more.
class NotAPort : public Win32Port, public ::testing::WithParamInterface<std::string> {};
TEST_P(NotAPort, IsAFailedOpen) {
  auto port = MakePort(GetParam());
  port->SetActive(true);
  EXPECT_FALSE(port->Active());
  port->Send("x");  // nothing to write to, nothing happens
  EXPECT_FALSE(port->SendInProgress());
}
INSTANTIATE_TEST_SUITE_P(Names, NotAPort,
                         ::testing::Values("", "COM199", "NUL", "C:", "C:\\windows",
                                           std::string("COM40\0x", 7), std::string(300, 'A')));

// run.sh maps a 79-character name to a line: the name is cut to those 79 characters.
TEST_F(Win32Port, NameIsCutAt79Characters) {
  std::string longName = Env("TOVIK_WIN_LONG_PORT");
  if (longName.size() != 79) GTEST_SKIP() << "TOVIK_WIN_LONG_PORT is no 79-character name";
  auto port = MakePort(longName + "beyond");
  port->SetActive(true);
  EXPECT_TRUE(port->Active());
  port->SetActive(false);
  port->SetCommPort(longName.substr(0, 78));
  port->SetActive(true);
  EXPECT_FALSE(port->Active());
}

// Leaves its line at 115200 bit/s, two stop bits; run.sh reads the line's termios afterwards.
TEST_F(Win32Port, LeavesLineSettingsForTheLinuxSide) {
  std::string name = Env("TOVIK_WIN_SETTINGS_PORT");
  if (name.empty()) GTEST_SKIP() << "TOVIK_WIN_SETTINGS_PORT names no port";
  auto port = MakePort(name);
  port->SetActive(true);
  ASSERT_TRUE(port->Active());
  port->SetStopBits(serial::StopBits::kTwo);
  port->SetBaudRate(115200);
  // Shown as GetCommState reads the line back.
  const serial::LineSettings* carried = port->CarriedLine();
  ASSERT_NE(carried, nullptr);
  EXPECT_EQ(carried->baudRate, 115200u);
  EXPECT_EQ(carried->stopBits, serial::StopBits::kTwo);
  EXPECT_EQ(carried->dataBits, 8);
  EXPECT_FALSE(port->NoFraming());
  port->SetActive(false);
}

}  // namespace
