// What only the POSIX back end shows: what is opened at all, port names, exclusive locks,
// refusals, a pty's missing modem lines and its fixed frame.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <termios.h>
#include <unistd.h>

#include "serial/core/Clock.h"
#include "serial/core/Device.h"
#include "serial/core/PortName.h"
#include "serial/core/SerialPort.h"
#include "tests/serial_core/LinePairBody.h"
#include "tests/support/MemoryStore.h"
#include "tests/support/PumpedHandOff.h"
#include "tests/support/linux/PtyPair.h"

namespace {

// As the kernel makes it: the component opens the slave and must set the line itself.
struct CookedPty : support::PtyPair {
  CookedPty() : PtyPair(Master::Blocking, Slave::Closed, Line::Cooked) {}
};

class NeverOpened : public ::testing::TestWithParam<const char*> {};
TEST_P(NeverOpened, NonTerminalIsAFailedOpenAndIsNotOpened) {
  std::string path = GetParam();
  if (path == "file") {
    char tmpl[] = "/tmp/tovik_notatty_XXXXXX";
    int fd = mkstemp(tmpl);
    ASSERT_GE(fd, 0);
    close(fd);
    path = tmpl;
  }
  int in = inotify_init1(IN_NONBLOCK);
  ASSERT_GE(inotify_add_watch(in, path.c_str(), IN_OPEN), 0);
  auto devices = serial::MakeSystemDeviceFactory();
  EXPECT_EQ(devices->Open(path), nullptr);
  char buf[4096];
  EXPECT_LT(read(in, buf, sizeof buf), 0) << "the path was opened";
  close(in);
  if (path != GetParam()) unlink(path.c_str());
}
INSTANTIATE_TEST_SUITE_P(Posix, NeverOpened,
                         ::testing::Values("file", "/dev/null", "/dev/zero", "/dev/ptmx",
                                           "/dev/tty"));

// /proc/tty/drivers lists these as terminals of other kinds than serial lines.
TEST(PosixPorts, OnlySerialLinesAndPtySlavesAreTerminals) {
  EXPECT_FALSE(serial::IsTerminalDevice("/dev/ptmx"));
  EXPECT_FALSE(serial::IsTerminalDevice("/dev/tty"));
  if (access("/dev/console", F_OK) == 0) {
    EXPECT_FALSE(serial::IsTerminalDevice("/dev/console"));
  }
  CookedPty p;
  EXPECT_TRUE(serial::IsTerminalDevice(p.path()));
}

TEST(PosixPorts, LockedByAnotherIsAFailedOpen) {
  CookedPty p;
  int holder = open(p.path().c_str(), O_RDWR | O_NOCTTY);
  ASSERT_EQ(flock(holder, LOCK_EX | LOCK_NB), 0);
  EXPECT_EQ(serial::MakeSystemDeviceFactory()->Open(p.path()), nullptr);
  close(holder);
  EXPECT_NE(serial::MakeSystemDeviceFactory()->Open(p.path()), nullptr);
}

struct NameCase {
  std::string name, path;
};
class PortNames : public ::testing::TestWithParam<NameCase> {};
TEST_P(PortNames, MapToDevicePaths) {
  EXPECT_EQ(serial::PortDevicePath(GetParam().name), GetParam().path);
}
INSTANTIATE_TEST_SUITE_P(
    Posix, PortNames,
    ::testing::Values(NameCase{"COM1", "/dev/ttyS0"}, NameCase{"COM12", "/dev/ttyS11"},
                      NameCase{"COM0", "/dev/COM0"}, NameCase{"com2", "/dev/com2"},
                      NameCase{"COM2x", "/dev/COM2x"}, NameCase{"ttyUSB0", "/dev/ttyUSB0"},
                      NameCase{"/dev/pts/3", "/dev/pts/3"},
                      NameCase{"/dev/serial/by-id/" + std::string(100, 'x'),
                               "/dev/serial/by-id/" + std::string(100, 'x')}));

struct RefusalCase {
  const char* name;
  uint8_t dataBits;
  serial::StopBits stopBits;
  serial::Flow flow;
  serial::Refused named;  // every part the refusal names
};
// A refused setting leaves the line at path as it was.
void RefusalLeavesTheLine(const std::string& path, const RefusalCase& c) {
  // Opened first: once the port holds the line only root may open it. Not waiting for a
  // carrier a serial line may lack.
  int view = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  ASSERT_GE(view, 0) << path;
  auto dev = serial::MakeSystemDeviceFactory()->Open(path);
  ASSERT_NE(dev, nullptr);
  serial::LineSettings s;
  s.baudRate = 57600;
  ASSERT_TRUE(dev->ApplyLineSettings(s));
  termios before{};
  ASSERT_EQ(tcgetattr(view, &before), 0);
  EXPECT_TRUE(before.c_cflag & CLOCAL);
  EXPECT_FALSE(before.c_lflag & ICANON);
  serial::LineSettings bad = s;
  bad.baudRate = 1200;
  bad.dataBits = c.dataBits;
  bad.stopBits = c.stopBits;
  bad.flowControl = c.flow;
  EXPECT_FALSE(dev->ApplyLineSettings(bad));
  EXPECT_EQ(dev->CannotDo(bad), c.named);
  termios after{};
  ASSERT_EQ(tcgetattr(view, &after), 0);
  EXPECT_EQ(after.c_cflag, before.c_cflag);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  EXPECT_EQ(after.c_ospeed, before.c_ospeed);
  close(view);
}

class PosixRefusals : public ::testing::TestWithParam<RefusalCase> {};
TEST_P(PosixRefusals, LeaveTheLineAsItWas) {
  CookedPty p;
  RefusalLeavesTheLine(p.path(), GetParam());
}

// A pty starts cooked, as a freshly plugged adapter does: the open alone makes it raw.
TEST_P(PosixRefusals, LeaveANewlyOpenedLineRaw) {
  CookedPty p;
  int view = open(p.path().c_str(), O_RDWR | O_NOCTTY);
  termios cooked{};
  ASSERT_EQ(tcgetattr(view, &cooked), 0);
  ASSERT_TRUE(cooked.c_lflag & ICANON);
  auto dev = serial::MakeSystemDeviceFactory()->Open(p.path());
  ASSERT_NE(dev, nullptr);
  serial::LineSettings bad;
  bad.dataBits = GetParam().dataBits;
  bad.stopBits = GetParam().stopBits;
  bad.flowControl = GetParam().flow;
  EXPECT_FALSE(dev->ApplyLineSettings(bad));
  termios t{};
  ASSERT_EQ(tcgetattr(view, &t), 0);
  EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
  EXPECT_EQ(t.c_iflag & (ICRNL | IXON | INLCR | IGNCR | ISTRIP), 0u);
  EXPECT_EQ(t.c_oflag & OPOST, 0u);
  EXPECT_TRUE(t.c_cflag & CLOCAL);
  EXPECT_TRUE(t.c_cflag & CREAD);
  // The line keeps its speed and size.
  EXPECT_EQ(cfgetospeed(&t), cfgetospeed(&cooked));
  EXPECT_EQ(t.c_cflag & CSIZE, cooked.c_cflag & CSIZE);
  // The far end's bytes come through as they are, without waiting for a line end.
  ASSERT_TRUE(p.Write("a\x03\r"));
  std::string got;
  for (int i = 0; i < 100 && got.size() < 3; ++i) {
    dev->Wait(20, false);
    dev->Read(got, 64);
  }
  EXPECT_EQ(got, std::string("a\x03\r"));
  EXPECT_EQ(p.ReadSome(8, 0), "") << "the line echoed";
  close(view);
}

const RefusalCase kRefusals[] = {
    RefusalCase{"FourDataBits", 4, serial::StopBits::kOne, serial::Flow::kNone,
                serial::Refused::kDataBits},
    RefusalCase{"OneAndAHalfStop", 8, serial::StopBits::kOneAndHalf, serial::Flow::kNone,
                serial::Refused::kStopBits},
    RefusalCase{"DsrDtr", 8, serial::StopBits::kOne, serial::Flow::kDsrDtr, serial::Refused::kFlow},
    RefusalCase{"OneAndAHalfStopAndDsrDtr", 8, serial::StopBits::kOneAndHalf, serial::Flow::kDsrDtr,
                serial::Refused::kStopBits | serial::Refused::kFlow},
    RefusalCase{"AllThree", 4, serial::StopBits::kOneAndHalf, serial::Flow::kDsrDtr,
                serial::Refused::kDataBits | serial::Refused::kStopBits | serial::Refused::kFlow},
    // Not one and a half: a stored code that names nothing.
    RefusalCase{"StopCodeOutsideTheNamed", 8, serial::StopBits(9), serial::Flow::kNone,
                serial::Refused::kByDriver}};
auto RefusalName = [](const auto& info) { return std::string(info.param.name); };
INSTANTIATE_TEST_SUITE_P(Posix, PosixRefusals, ::testing::ValuesIn(kRefusals), RefusalName);

// The same on the 8250 driver of the test machine's UART.
class UartRefusals : public ::testing::TestWithParam<RefusalCase> {};
TEST_P(UartRefusals, LeaveTheLineAsItWas) {
  const std::string uart = linepair::MachineUart();
  if (uart.empty()) GTEST_SKIP() << linepair::kNoMachineUart;
  RefusalLeavesTheLine(uart, GetParam());
}
INSTANTIATE_TEST_SUITE_P(Machine, UartRefusals, ::testing::ValuesIn(kRefusals), RefusalName);

TEST(PosixPorts, AnyBaudAndModemRequestsOnAPty) {
  CookedPty p;
  auto dev = serial::MakeSystemDeviceFactory()->Open(p.path());
  ASSERT_NE(dev, nullptr);
  serial::LineSettings s;
  s.baudRate = 115000;
  s.parityType = serial::Parity::kMark;
  s.stopBits = serial::StopBits::kTwo;
  s.flowControl = serial::Flow::kRtsCts;
  EXPECT_TRUE(dev->ApplyLineSettings(s));
  // ENOTTY on a pty: refused, but neither a failure nor a close; its status lines are unknown.
  EXPECT_FALSE(dev->SetDTR(true));
  EXPECT_FALSE(dev->SetRTS(false));
  serial::ModemReading m;
  EXPECT_FALSE(dev->ReadModem(m));
  dev->SetBreak(true);
  dev->SetBreak(false);
  serial::LineCheck c = dev->Check();
  EXPECT_FALSE(c.gone);
  EXPECT_EQ(c.errorFlags, 0u);
}

// The kernel's pty keeps 8 data bits without parity whatever it is asked: the read-back says so,
// and the port shows 8N1 and says once that a pty carries no frame, never a refusal.
TEST(PosixPorts, APtyCarriesNoFrame) {
  CookedPty p;
  auto dev = serial::MakeSystemDeviceFactory()->Open(p.path());
  ASSERT_NE(dev, nullptr);
  serial::LineSettings s;
  s.baudRate = 256000;
  s.dataBits = 5;
  s.parityType = serial::Parity::kEven;
  ASSERT_TRUE(dev->ApplyLineSettings(s));
  serial::LineReport r;
  ASSERT_TRUE(dev->ReportLine(r));
  EXPECT_EQ(r.baudRate, 256000u);
  EXPECT_EQ(r.dataBits, 8);
  EXPECT_EQ(r.parityType, serial::Parity::kNone);
  EXPECT_TRUE(r.noFraming);
  dev.reset();

  serial::SteadyClock clock;
  support::PumpedHandOff handOff;
  support::MemoryStore store;
  TSerialPort port(serial::MakeSystemDeviceFactory(), clock, handOff, store);
  std::vector<serial::PortEvent::Kind> kinds;
  port.OnPortEvent = [&](TSerialPort*, const serial::PortEvent& e) { kinds.push_back(e.kind); };
  port.SetCommPort(p.path());
  port.SetActive(true);
  ASSERT_TRUE(port.Active());
  port.SetDataBits(5);
  port.SetDataBits(7);
  port.SetParityType(serial::Parity::kOdd);
  port.SetStopBits(serial::StopBits::kTwo);
  const serial::LineSettings* carried = port.CarriedLine();
  ASSERT_NE(carried, nullptr);
  EXPECT_EQ(carried->dataBits, 8);
  EXPECT_EQ(carried->parityType, serial::Parity::kNone);
  EXPECT_EQ(carried->stopBits, serial::StopBits::kOne);
  EXPECT_TRUE(port.NoFraming());
  EXPECT_EQ(port.Refusal(), serial::Refused::kNone);
  EXPECT_EQ(kinds, (std::vector<serial::PortEvent::Kind>{serial::PortEvent::kOpened,
                                                         serial::PortEvent::kCarriedOtherwise}));
  // The properties, and so the saved values, stay as asked.
  EXPECT_EQ(port.DataBits(), 7);
  EXPECT_EQ(port.ParityType(), serial::Parity::kOdd);
  EXPECT_EQ(port.StopBits(), serial::StopBits::kTwo);
}

}  // namespace
