// The component on a real line pair: bytes, order, clusters, hang-ups, exclusive opening,
// closing under load. Parameterised over a back end and a way to make a line pair.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "FakeLine.h"
#include "serial/core/PortName.h"
#include "serial/core/SerialPort.h"

namespace {

// A port name the component opens and the far end's descriptor.
struct LinePair {
  std::string portName;
  // The pty's master side, owned by whoever asked for the pair. It is -1 when no pair was made,
  // and again once a test has closed it.
  int peer = -1;
};

struct BackEnd {
  const char* name;
  // A function rather than a factory, so that each port a test makes gets a factory of its own.
  std::unique_ptr<serial::DeviceFactory> (*factory)();
  LinePair (*makePair)();
};

// openpty fills in the slave's path, which becomes the port name. On failure the default LinePair
// comes back, and its peer of -1 fails the assertion in SetUp.
LinePair MakePty() {
  int master = -1, slave = -1;
  char name[256] = {};
  if (openpty(&master, &slave, name, nullptr, nullptr) != 0) return {};
  close(slave);  // the component opens it by name
  return {name, master};
}

// The i / 251 term keeps the pattern from repeating every 256 bytes: byte 0 is 0, but byte 256 is
// 1792 + 1, cut to 1. A lost or swapped block of 256 therefore shows in a comparison.
std::string Pattern(size_t n) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = char(i * 7 + i / 251);
  return s;
}

// One write may take only part of the data, hence the loop. It blocks while the line is full, so
// long data is sent from a thread of its own. A failed write just ends it, and the test then
// misses the bytes.
void WriteAll(int fd, const std::string& s) {
  size_t done = 0;
  while (done < s.size()) {
    ssize_t w = write(fd, s.data() + done, s.size() - done);
    if (w <= 0) return;
    done += size_t(w);
  }
}

std::string ReadExactly(int fd, size_t n) {
  std::string s;
  char buf[4096];
  while (s.size() < n) {
    // Asks for no more than is still due, so bytes of a later send stay in the line for the next
    // call.
    ssize_t r = read(fd, buf, std::min(sizeof buf, n - s.size()));
    if (r <= 0) break;
    s.append(buf, size_t(r));
  }
  return s;
}

class OnLinePair : public ::testing::TestWithParam<BackEnd> {
 protected:
  serial::SteadyClock clock;
  fake::PumpedHandOff handOff;
  fake::MemoryStore store;
  LinePair line;
  std::vector<std::string> clusters;
  size_t received = 0;
  // Declared after the clock, hand-off and store it is made with, so that those are destroyed
  // after it.
  std::unique_ptr<TSerialPort> port;

  void SetUp() override {
    line = GetParam().makePair();
    ASSERT_GE(line.peer, 0);
    port = MakePort();
    // Runs while the test thread pumps the hand-off, so the tests read clusters and received
    // without a lock.
    port->OnRxClusterEvent = [this](TSerialPort* p) {
      clusters.push_back(p->TakeNextCluster());
      received += clusters.back().size();
    };
    port->SetCommPort(line.portName);
  }
  void TearDown() override {
    // The port goes before the far end, so an open port does not see a hang-up during the
    // clean-up.
    port.reset();
    if (line.peer >= 0) close(line.peer);
  }
  std::unique_ptr<TSerialPort> MakePort() {
    return std::make_unique<TSerialPort>(GetParam().factory(), clock, handOff, store);
  }
  std::string Joined() {
    std::string all;
    for (const auto& c : clusters) all += c;
    return all;
  }
};

TEST_P(OnLinePair, SentBytesGoOutExactly) {
  port->SetActive(true);
  ASSERT_TRUE(port->Active());
  // Every byte value goes out, so any translation by the terminal would show, such as a line feed
  // turned into two characters.
  std::string all(256, '\0');
  for (int i = 0; i < 256; ++i) all[i] = char(i);
  port->Send(all);
  // Nothing pumps the hand-off during this read, so the send has to get out without the test
  // thread's help.
  EXPECT_EQ(ReadExactly(line.peer, all.size()), all);
  ASSERT_TRUE(handOff.PumpUntil([&] { return !port->SendInProgress(); }));
  port->Send(std::string(1, '\0'));
  EXPECT_EQ(ReadExactly(line.peer, 1), std::string(1, '\0'));
}

TEST_P(OnLinePair, QuietLineClosesCluster) {
  port->SetRTOExtraDelayTime(20);
  port->SetActive(true);
  // The length is given because the text holds a zero byte. The 0xFF would arrive doubled if the
  // terminal marked parity errors.
  WriteAll(line.peer, std::string("he\0lo\xFF", 6));
  ASSERT_TRUE(handOff.PumpUntil([&] { return !clusters.empty(); }));
  EXPECT_EQ(clusters[0], std::string("he\0lo\xFF", 6));
}

TEST_P(OnLinePair, ClusterSizeCutsALongBurst) {
  port->SetRTOExtraDelayTime(60000);  // the quiet-line rule never fires here
  port->SetClusterSize(8192);
  port->SetActive(true);
  std::string data = Pattern(8192);
  std::thread writer([&] { WriteAll(line.peer, data); });
  bool ok = handOff.PumpUntil([&] { return !clusters.empty(); }, 10000);
  // Joined before the assertion, which returns from the test on failure: destroying a thread still
  // joinable ends the program.
  writer.join();
  ASSERT_TRUE(ok);
  EXPECT_EQ(clusters[0], data);
}

TEST_P(OnLinePair, MebibyteArrivesWholeAndInOrder) {
  port->SetRTOExtraDelayTime(50);
  port->SetActive(true);
  std::string data = Pattern(1 << 20);
  std::thread writer([&] { WriteAll(line.peer, data); });
  bool ok = handOff.PumpUntil([&] { return received >= data.size(); }, 30000);
  writer.join();
  ASSERT_TRUE(ok) << received;
  // Compared as a truth value, so that a failure does not print a mebibyte twice.
  EXPECT_TRUE(Joined() == data);
}

TEST_P(OnLinePair, PeerClosingMidStreamDeliversWhatCameThenCloses) {
  port->SetRTOExtraDelayTime(60000);  // only ClusterSize or the hang-up closes a cluster
  port->SetClusterSize(6000);
  // Atomic because the handler adds to it on the pumping thread while the writer thread reads it.
  std::atomic<size_t> handed{0};
  port->OnRxClusterEvent = [&](TSerialPort* p) {
    clusters.push_back(p->TakeNextCluster());
    handed += clusters.back().size();
  };
  port->SetActive(true);
  // A pty drops what it still holds when its peer goes, so the peer closes only once the port
  // has taken everything from the driver: the tail then sits in the port's own buffer.
  int view = open(line.portName.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
  ASSERT_GE(view, 0);
  std::string data = Pattern(10000);
  std::thread writer([&] {
    WriteAll(line.peer, data.substr(0, 7000));
    while (handed < 6000) std::this_thread::yield();
    // Sent only after the first cluster was handed over, so at most 10000 - 6000 = 4000 bytes
    // remain. That is below ClusterSize, which leaves the second cluster to the hang-up.
    WriteAll(line.peer, data.substr(7000));
    // Takes 1000 looks in a row that find the driver empty; one that finds bytes starts the count
    // again.
    for (int quiet = 0; quiet < 1000;) {
      int waiting = 0;
      ioctl(view, FIONREAD, &waiting);
      quiet = waiting == 0 ? quiet + 1 : 0;
      std::this_thread::yield();
    }
    close(line.peer);
  });
  bool ok = handOff.PumpUntil([&] { return !port->Active(); }, 10000);
  writer.join();
  // The writer has closed it, and the number may since belong to another descriptor, so TearDown
  // must not close it again.
  line.peer = -1;
  close(view);
  ASSERT_TRUE(ok);
  ASSERT_EQ(clusters.size(), 2u);
  EXPECT_TRUE(Joined() == data) << Joined().size();
}

TEST_P(OnLinePair, PortHeldByAnotherIsAFailedOpen) {
  port->SetActive(true);
  ASSERT_TRUE(port->Active());
  // Has its own factory, so the refusal cannot come from state the two ports share there.
  auto second = MakePort();
  second->SetCommPort(line.portName);
  second->SetActive(true);
  EXPECT_FALSE(second->Active());
  port->SetActive(false);
  second->SetActive(true);
  EXPECT_TRUE(second->Active());
}

TEST_P(OnLinePair, ClosingUnderFloodIsPromptAndRaisesNothingAfter) {
  port->SetClusterSize(64);
  port->SetActive(true);
  std::atomic<bool> stop{false};
  std::thread writer([&] {
    std::string chunk = Pattern(4096);
    while (!stop) {
      if (write(line.peer, chunk.data(), chunk.size()) < 0) std::this_thread::yield();
    }
  });
  int flags = fcntl(line.peer, F_GETFL);
  // From here a write to a full line fails at once, and the writer yields and looks at stop again
  // instead of sleeping in write.
  fcntl(line.peer, F_SETFL, flags | O_NONBLOCK);
  ASSERT_TRUE(handOff.PumpUntil([&] { return clusters.size() >= 20; }));
  // The worker is now likely waiting on a hand-off nobody pumps.
  auto start = std::chrono::steady_clock::now();
  port->SetActive(false);
  auto took = std::chrono::steady_clock::now() - start;
  size_t seen = clusters.size();
  // The condition never holds, so this pumps for the full 100 ms and gives hand-offs posted before
  // the close their chance to raise an event.
  handOff.PumpUntil([] { return false; }, 100);
  EXPECT_EQ(clusters.size(), seen);
  EXPECT_LT(took, std::chrono::milliseconds(1125));
  port->SetActive(true);
  ASSERT_TRUE(handOff.PumpUntil([&] { return clusters.size() > seen; }));
  start = std::chrono::steady_clock::now();
  port.reset();  // exit with the port open
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1125));
  stop = true;
  writer.join();
  handOff.RunPosted();  // left-over hand-offs find the component gone and do nothing
}

INSTANTIATE_TEST_SUITE_P(Posix, OnLinePair,
                         ::testing::Values(BackEnd{"PosixPty", serial::MakeSystemDeviceFactory,
                                                   MakePty}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- POSIX only: what is opened at all, port names, refusals ----

class NeverOpened : public ::testing::TestWithParam<const char*> {};
TEST_P(NeverOpened, NonTerminalIsAFailedOpenAndIsNotOpened) {
  std::string path = GetParam();
  // "file" is no path but asks for a fresh temporary file. It is created and closed before the
  // watch is set, so its own opening is not counted.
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
  // The descriptor does not block, so with no open event queued the read fails at once; an event
  // would give a positive count.
  EXPECT_LT(read(in, buf, sizeof buf), 0) << "the path was opened";
  close(in);
  if (path != GetParam()) unlink(path.c_str());
}
INSTANTIATE_TEST_SUITE_P(Posix, NeverOpened, ::testing::Values("file", "/dev/null", "/dev/zero"));

TEST(PosixPorts, LockedByAnotherIsAFailedOpen) {
  LinePair p = MakePty();
  // A flock belongs to the open file, not the process, so this one stands against the factory's
  // open within the same program. Closing holder releases it.
  int holder = open(p.portName.c_str(), O_RDWR | O_NOCTTY);
  ASSERT_EQ(flock(holder, LOCK_EX | LOCK_NB), 0);
  EXPECT_EQ(serial::MakeSystemDeviceFactory()->Open(p.portName), nullptr);
  close(holder);
  EXPECT_NE(serial::MakeSystemDeviceFactory()->Open(p.portName), nullptr);
  close(p.peer);
}

struct NameCase {
  std::string name, path;
};
class PortNames : public ::testing::TestWithParam<NameCase> {};
TEST_P(PortNames, MapToDevicePaths) {
  EXPECT_EQ(serial::PortDevicePath(GetParam().name), GetParam().path);
}
// COM and a number from 1 up maps to one less, as COM12 to ttyS11. COM0, lower case and trailing
// letters are taken as plain names under /dev, and a full path stays whole even when long.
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
  // stopBits is a code and not a count: 1 asks for one and a half.
  uint8_t dataBits, stopBits;
  int32_t flow;
};
class PosixRefusals : public ::testing::TestWithParam<RefusalCase> {};
TEST_P(PosixRefusals, LeaveTheLineAsItWas) {
  LinePair p = MakePty();
  auto dev = serial::MakeSystemDeviceFactory()->Open(p.portName);
  ASSERT_NE(dev, nullptr);
  // A second descriptor on the same terminal reads back the settings in force while dev keeps the
  // line open.
  int view = open(p.portName.c_str(), O_RDWR | O_NOCTTY);
  serial::LineSettings s;
  s.baudRate = 57600;
  ASSERT_TRUE(dev->ApplyLineSettings(s));
  termios before{};
  ASSERT_EQ(tcgetattr(view, &before), 0);
  EXPECT_TRUE(before.c_cflag & CLOCAL);
  EXPECT_FALSE(before.c_lflag & ICANON);
  serial::LineSettings bad = s;
  // A valid change goes along with the refused one, so settings applied in part would show: the
  // speed would no longer be that of 57600.
  bad.baudRate = 1200;
  bad.dataBits = GetParam().dataBits;
  bad.stopBits = GetParam().stopBits;
  bad.flowControl = GetParam().flow;
  EXPECT_FALSE(dev->ApplyLineSettings(bad));
  termios after{};
  ASSERT_EQ(tcgetattr(view, &after), 0);
  EXPECT_EQ(after.c_cflag, before.c_cflag);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  EXPECT_EQ(after.c_ospeed, before.c_ospeed);
  close(view);
  close(p.peer);
}
INSTANTIATE_TEST_SUITE_P(Posix, PosixRefusals,
                         ::testing::Values(RefusalCase{"FourDataBits", 4, 0, 0},
                                           RefusalCase{"OneAndAHalfStop", 8, 1, 0},
                                           RefusalCase{"DsrDtr", 8, 0, kFlowDsrDtr}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PosixPorts, AnyBaudAndModemRequestsOnAPty) {
  LinePair p = MakePty();
  auto dev = serial::MakeSystemDeviceFactory()->Open(p.portName);
  ASSERT_NE(dev, nullptr);
  serial::LineSettings s;
  // Not one of the standard rates (115200 is the near one), so it has to be set as a plain number.
  s.baudRate = 115000;
  s.parityType = 3;
  s.stopBits = 2;
  s.flowControl = kFlowRtsCts;
  EXPECT_TRUE(dev->ApplyLineSettings(s));
  dev->SetDTR(true);  // ENOTTY on a pty: neither a failure nor a close
  dev->SetRTS(false);
  serial::LineCheck c = dev->Check();
  EXPECT_FALSE(c.gone);
  EXPECT_EQ(c.errorFlags, 0u);
  close(p.peer);
}

}  // namespace
