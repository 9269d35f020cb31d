// Why an open failed, in the operator's words as Windows names its ports: from the failures the
// Win32 back end gives on run.sh's ports, and for those Wine cannot make.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <string>

#include "common/Cp1250Literal.h"
#include "serial/PortWords.h"
#include "serial/core/Clock.h"
#include "serial/core/Device.h"
#include "serial/core/SerialPort.h"
#include "tests/support/MemoryStore.h"
#include "tests/support/PumpedHandOff.h"

namespace {

// Checks the operator's Polish wording of failed opens in two ways. The table cases fill an
// OpenFailure by hand, so no port is touched; the Win32Words cases open ports through the system
// device factory and pass on the Failure() that the port itself recorded. MakePort only names the
// port, so nothing is opened until a test calls SetActive(true). The ports are locals of the test
// body and are destroyed before the fixture's clock, hand-off and store that were passed to them.
std::unique_ptr<TSerialPort> MakePort(const std::string& name, serial::Clock& clock,
                                      serial::HandOff& handOff, serial::SettingsStore& store) {
  auto p = std::make_unique<TSerialPort>(serial::MakeSystemDeviceFactory(), clock, handOff, store);
  p->SetCommPort(name);
  return p;
}

// One failure and its exact text. The path has the "\\.\" prefix of a device path, while the words
// are to show the bare name: "\\.\COM12" gives "COM12".
struct Words {
  serial::OpenFault fault;
  const char* path;
  int code;
  const char* words;
};

class FailureWords : public ::testing::TestWithParam<Words> {};
TEST_P(FailureWords, InWindowsTerms) {
  serial::OpenFailure failure;
  failure.fault = GetParam().fault;
  failure.path = GetParam().path;
  failure.code = GetParam().code;
  // Compared byte for byte, so expected texts with Polish letters need _cp1250; plain ASCII ones
  // such as "brak portu COM12" are the same bytes either way.
  EXPECT_EQ(serial::FailureWords(failure), GetParam().words);
}
// The three kOther rows differ only in their code: 31 and 206 have a wording of their own, while
// 1784 has none and is shown as its number.
INSTANTIATE_TEST_SUITE_P(
    Faults, FailureWords,
    ::testing::Values(Words{serial::OpenFault::kNoDevice, "\\\\.\\COM12", 2, "brak portu COM12"},
                      // A second opening and a refused user are one answer on Windows: one reason.
                      Words{serial::OpenFault::kDeniedOrBusy, "\\\\.\\COM3", 5,
                            "port zajęty przez inny program lub brak do niego dostępu"_cp1250},
                      Words{serial::OpenFault::kBusy, "\\\\.\\COM3", 32,
                            "port zajęty przez inny program"_cp1250},
                      Words{serial::OpenFault::kNotSerial, "\\\\.\\NUL", 0,
                            "NUL nie jest linią szeregową"_cp1250},
                      Words{serial::OpenFault::kOther, "\\\\.\\COM3", 31,
                            "błąd otwarcia COM3: urządzenie nie odpowiada"_cp1250},
                      Words{serial::OpenFault::kOther, "\\\\.\\COM3", 206,
                            "błąd otwarcia COM3: za długa nazwa"_cp1250},
                      Words{serial::OpenFault::kOther, "\\\\.\\COM3", 1784,
                            "błąd otwarcia COM3: błąd systemu nr 1784"_cp1250}));

class Win32Words : public ::testing::Test {
 protected:
  serial::SteadyClock clock;
  support::PumpedHandOff handOff;
  support::MemoryStore store;
};

TEST_F(Win32Words, NoSuchPort) {
  auto port = MakePort("COM199", clock, handOff, store);
  port->SetActive(true);
  ASSERT_FALSE(port->Active());
  EXPECT_EQ(serial::FailureWords(port->Failure()), "brak portu COM199");
  // rfind with position 0 tries only the start of the text, so this is a "begins with" check and
  // whatever follows the reason is free. 9600 8N1 are the port's defaults, as only its name was
  // set.
  EXPECT_EQ(serial::StatusWords(*port).rfind("Port COM199   9600 8N1   nie otwarty: brak portu "
                                             "COM199",
                                             0),
            0u)
      << serial::StatusWords(*port);
}

// The copy of the program that came second is refused, and says so.
TEST_F(Win32Words, PortInUse) {
  const char* name = std::getenv("TOVIK_WIN_PORT");
  if (!name || !*name) GTEST_SKIP() << "TOVIK_WIN_PORT names no port (run by run.sh)";
  auto first = MakePort(name, clock, handOff, store);
  first->SetActive(true);
  // The first port has to be open, and stay open until the end of the test, or the second would
  // have nothing to be refused for.
  ASSERT_TRUE(first->Active());
  auto second = MakePort(name, clock, handOff, store);
  second->SetActive(true);
  ASSERT_FALSE(second->Active());
  // Here the holder is this very program.
  EXPECT_EQ(serial::FailureWords(second->Failure()),
            "port zajęty przez program windows_tests.exe (PID "_cp1250 +
                std::to_string(GetCurrentProcessId()) + ")");
}

}  // namespace
