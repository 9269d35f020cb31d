// Why a real open fails, as the POSIX back end finds it, and a socat line whose link is ended
// and made again.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <sstream>
#include <thread>
#include <vector>

#include "serial/core/Clock.h"
#include "serial/core/Device.h"
#include "serial/core/SerialPort.h"
#include "tests/support/CountedLooks.h"
#include "tests/support/MemoryStore.h"
#include "tests/support/PumpedHandOff.h"
#include "tests/support/linux/PtyPair.h"

extern char** environ;

namespace {

using serial::OpenFault;

serial::OpenFailure TryOpen(const std::string& path) {
  serial::OpenFailure why;
  EXPECT_EQ(serial::MakeSystemDeviceFactory()->Open(path, why), nullptr);
  return why;
}

TEST(PosixReasons, NoSuchDevice) {
  serial::OpenFailure why = TryOpen("/dev/tovik-no-such-port");
  EXPECT_EQ(why.fault, OpenFault::kNoDevice);
  EXPECT_EQ(why.path, "/dev/tovik-no-such-port");
  EXPECT_EQ(TryOpen("ttyTOVIK9").path, "/dev/ttyTOVIK9");
  EXPECT_FALSE(serial::MakeSystemDeviceFactory()->Present("/dev/tovik-no-such-port"));
}

TEST(PosixReasons, NotASerialLine) {
  EXPECT_EQ(TryOpen("/dev/ptmx").fault, OpenFault::kNotSerial);
  EXPECT_EQ(TryOpen("/dev/null").fault, OpenFault::kNotSerial);
  EXPECT_TRUE(serial::MakeSystemDeviceFactory()->Present("/dev/null"));
}

// The holder is a child process with a name of its own; /proc tells its name and PID.
TEST(PosixReasons, BusyNamesTheHoldingProgram) {
  support::PtyPair pty(support::PtyPair::Master::Blocking);
  ASSERT_TRUE(pty.ok());
  const std::string& path = pty.path();
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  fflush(nullptr);  // the child must not print the parent's buffered output again
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    prctl(PR_SET_NAME, "tovik-holder");
    const int fd = open(path.c_str(), O_RDWR | O_NOCTTY);
    flock(fd, LOCK_EX | LOCK_NB);
    (void)!write(ready[1], "x", 1);
    pause();
    _exit(0);
  }
  char c;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  serial::OpenFailure why = TryOpen(path);
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  EXPECT_EQ(why.fault, OpenFault::kBusy);
  EXPECT_EQ(why.holder, "tovik-holder");
  EXPECT_EQ(why.holderPid, child);
  close(ready[0]);
  close(ready[1]);
}

// A child holds the line through the component (lock and exclusive open) and waits; the parent
// keeps a descriptor of its own on it, as a pty's far end or a display's own end does.
class HeldLine : public ::testing::Test {
 protected:
  support::PtyPair pair{support::PtyPair::Master::Blocking, support::PtyPair::Slave::Kept};
  pid_t child = -1;

  void Hold() {
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    fflush(nullptr);  // the child must not print the parent's buffered output again
    child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      prctl(PR_SET_NAME, "tovik-first");
      auto held = serial::MakeSystemDeviceFactory()->Open(pair.path());
      (void)!write(ready[1], held ? "y" : "n", 1);
      pause();
      _exit(0);
    }
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    close(ready[0]);
    close(ready[1]);
    ASSERT_EQ(c, 'y');
  }
  void TearDown() override {
    if (child > 0) {
      kill(child, SIGKILL);
      waitpid(child, nullptr, 0);
    }
  }
};

// The lock tells who holds the line, not the first process found with it open.
TEST_F(HeldLine, BusyNamesTheLockHolder) {
  ASSERT_TRUE(pair.ok());
  Hold();
  const serial::OpenFailure why = TryOpen(pair.path());
  EXPECT_EQ(why.fault, OpenFault::kBusy);
  EXPECT_EQ(why.holder, "tovik-first");
  EXPECT_EQ(why.holderPid, child);
}

// A refused second copy leaves the first one's exclusive open in place: only root could open
// the line after it.
TEST_F(HeldLine, ARefusedOpenKeepsTheHoldersExclusiveFlag) {
  ASSERT_TRUE(pair.ok());
  Hold();
  EXPECT_EQ(TryOpen(pair.path()).fault, OpenFault::kBusy);
  int exclusive = 0;
  ASSERT_EQ(ioctl(pair.slave(), TIOCGEXCL, &exclusive), 0);
  EXPECT_EQ(exclusive, 1);
}

// Another program's exclusive open without a lock: busy (root too), whose is not known, and the
// flag stays.
TEST_F(HeldLine, AnExclusiveOpenWithoutALockIsBusyWithNoHolderNamed) {
  ASSERT_TRUE(pair.ok());
  ASSERT_EQ(ioctl(pair.slave(), TIOCEXCL), 0);
  const serial::OpenFailure why = TryOpen(pair.path());
  EXPECT_EQ(why.fault, OpenFault::kBusy);
  EXPECT_EQ(why.holder, "");
  EXPECT_EQ(why.holderPid, 0);
  int exclusive = 0;
  ASSERT_EQ(ioctl(pair.slave(), TIOCGEXCL, &exclusive), 0);
  EXPECT_EQ(exclusive, 1);
}

struct PermissionCase {
  const char* name;
  mode_t mode;
  bool dialout;  // the device's group is dialout (else root's)
  bool groupMayUse;
};

class PosixPermission : public ::testing::TestWithParam<PermissionCase> {};

// What body, run in a forked child, reports through a pipe; error says why no child ran.
std::string ChildReport(const std::function<std::string()>& body, std::string& error) {
  int report[2];
  if (pipe(report) != 0) {
    error = "no pipe";
    return {};
  }
  fflush(nullptr);  // the child must not print the parent's buffered output again
  const pid_t child = fork();
  if (child < 0) {
    error = "no fork";
    close(report[0]);
    close(report[1]);
    return {};
  }
  if (child == 0) {
    close(report[0]);
    const std::string out = body();
    (void)!write(report[1], out.data(), out.size());
    _exit(0);
  }
  close(report[1]);
  std::string got;
  char buf[512];
  for (ssize_t n; (n = read(report[0], buf, sizeof buf)) > 0;) got.append(buf, size_t(n));
  close(report[0]);
  waitpid(child, nullptr, 0);
  return got;
}

// Root passes every permission check: the open is tried from a child that has become nobody,
// which reports what the component found.
std::string OpenAsNobody(const std::string& path) {
  std::string error;
  const std::string got = ChildReport(
      [&path] {
        if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)
          return std::string("setuid failed");
        serial::OpenFailure why;
        auto dev = serial::MakeSystemDeviceFactory()->Open(path, why);
        std::ostringstream s;
        s << (dev ? "opened" : "failed") << ' ' << int(why.fault) << ' ' << why.owner << ' '
          << why.group << ' ' << why.groupMayUse;
        if (!why.folder.empty()) s << " folder " << why.folder;
        return s.str();
      },
      error);
  return error.empty() ? got : error;
}

TEST_P(PosixPermission, NamesOwnerGroupAndWhatGivesAccess) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to make an unprivileged child";
  const PermissionCase& c = GetParam();
  support::PtyPair pty(support::PtyPair::Master::Blocking);
  ASSERT_TRUE(pty.ok());
  const std::string& path = pty.path();
  const group* dialout = getgrnam("dialout");
  const gid_t gid = c.dialout ? (dialout ? dialout->gr_gid : 20) : 0;
  ASSERT_EQ(chown(path.c_str(), 0, gid), 0);
  ASSERT_EQ(chmod(path.c_str(), c.mode), 0);
  const std::string got = OpenAsNobody(path);
  const std::string group = c.dialout ? (dialout ? dialout->gr_name : "20") : "root";
  std::ostringstream want;
  want << "failed " << int(OpenFault::kPermission) << " root " << group << ' ' << c.groupMayUse;
  EXPECT_EQ(got, want.str());
}

// A usable device behind a folder that the user may not enter: the folder is what refuses.
TEST(PosixPermission, NamesTheFolderThatCannotBeEntered) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to make an unprivileged child";
  support::PtyPair pair(support::PtyPair::Master::Blocking);
  ASSERT_TRUE(pair.ok());
  const std::string& pty = pair.path();
  ASSERT_EQ(chmod(pty.c_str(), 0666), 0);
  char outer[] = "/tmp/tovik-folder-XXXXXX";
  ASSERT_NE(mkdtemp(outer), nullptr);
  ASSERT_EQ(chmod(outer, 0755), 0);
  const std::string locked = std::string(outer) + "/locked";
  ASSERT_EQ(mkdir(locked.c_str(), 0700), 0);
  const std::string link = locked + "/port";
  ASSERT_EQ(symlink(pty.c_str(), link.c_str()), 0);
  const std::string got = OpenAsNobody(link);
  unlink(link.c_str());
  rmdir(locked.c_str());
  rmdir(outer);
  std::ostringstream want;
  want << "failed " << int(OpenFault::kPermission) << " root root 0 folder " << locked;
  EXPECT_EQ(got, want.str());
}

INSTANTIATE_TEST_SUITE_P(Posix, PosixPermission,
                         ::testing::Values(PermissionCase{"OnlyItsOwner", 0600, false, false},
                                           PermissionCase{"DialoutMayUseIt", 0660, true, true},
                                           PermissionCase{"GroupMayOnlyWrite", 0620, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- a socat pair whose links go and come back ----

class SocatPair {
 public:
  explicit SocatPair(std::string dir) : dir_(std::move(dir)) {}
  ~SocatPair() { Stop(); }
  std::string Near() const { return dir_ + "/near"; }
  std::string Far() const { return dir_ + "/far"; }

  bool Start() {
    const std::string a = "pty,raw,echo=0,link=" + Near();
    const std::string b = "pty,raw,echo=0,link=" + Far();
    const char* argv[] = {"socat", a.c_str(), b.c_str(), nullptr};
    if (posix_spawnp(&pid_, "socat", nullptr, nullptr, const_cast<char**>(argv), environ) != 0)
      return false;
    for (int i = 0; i < 500; ++i) {
      if (access(Near().c_str(), F_OK) == 0 && access(Far().c_str(), F_OK) == 0) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }

  // Ended as an unplug ends a line: socat closes both ptys and removes its links.
  void Stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  std::string dir_;
  pid_t pid_ = -1;
};

std::string MadeFolder() {
  char folder[] = "/tmp/tovik_socat_XXXXXX";
  return mkdtemp(folder) ? folder : "";
}

// A port on the near end of a socat pair, its events and what it received.
class PosixReconnect : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(dir.empty());
    ASSERT_TRUE(pair.Start());
    port.OnPortEvent = [&](TSerialPort*, const serial::PortEvent& e) { kinds.push_back(e.kind); };
    port.OnRxClusterEvent = [&](TSerialPort* p) { received += p->TakeNextCluster(); };
    port.SetCommPort(pair.Near());
  }
  void TearDown() override {
    port.SetActive(false);
    pair.Stop();
    rmdir(dir.c_str());
  }
  int Looks() const { return devices->looks; }

  const std::string dir = MadeFolder();
  SocatPair pair{dir};
  serial::SteadyClock clock;
  support::PumpedHandOff handOff;
  support::MemoryStore store;
  support::CountedLooks* devices = new support::CountedLooks;  // the port's
  TSerialPort port{std::unique_ptr<serial::DeviceFactory>(devices), clock, handOff, store};
  std::vector<serial::PortEvent::Kind> kinds;
  std::string received;
};

TEST_F(PosixReconnect, SocatLinkEndedAndMadeAgain) {
  port.SetBaudRate(57600);
  port.SetActive(true);
  ASSERT_TRUE(port.Active());

  pair.Stop();
  ASSERT_TRUE(handOff.PumpUntil([&] { return port.State() == serial::PortState::kLost; }));
  EXPECT_TRUE(port.Watching());
  EXPECT_FALSE(port.Active());
  const int lost = Looks();
  // The watch sees the link gone.
  ASSERT_TRUE(handOff.PumpUntil([&] { return Looks() > lost; }, support::kLineBoundMs));

  ASSERT_TRUE(pair.Start());
  const int back = Looks();
  ASSERT_TRUE(handOff.PumpUntil([&] { return port.Active(); }, support::kLineBoundMs));
  EXPECT_LE(Looks(), back + 1);  // at the watch's next look
  EXPECT_EQ(port.BaudRate(), 57600u);
  EXPECT_EQ(kinds, (std::vector<serial::PortEvent::Kind>{serial::PortEvent::kOpened,
                                                         serial::PortEvent::kLost,
                                                         serial::PortEvent::kReturned}));

  // The returned line carries bytes both ways.
  const int far = open(pair.Far().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  ASSERT_GE(far, 0);
  ASSERT_TRUE(support::WriteAll(far, "back"));
  EXPECT_TRUE(handOff.PumpUntil([&] { return received == "back"; }));
  EXPECT_EQ(port.Send("out"), serial::SendBlock::kNone);
  EXPECT_EQ(support::ReadExactly(far, 3), "out");
  close(far);
}

// socat ended and started again before the watch's first look: the link is made anew, so the
// line is reopened without the name ever being seen missing.
TEST_F(PosixReconnect, SocatBackBeforeAnyLook) {
  port.SetActive(true);
  ASSERT_TRUE(port.Active());
  // Nothing is pumped meanwhile: the loss is taken only once the new link is there.
  pair.Stop();
  ASSERT_TRUE(pair.Start());
  ASSERT_TRUE(handOff.PumpUntil([&] { return port.Active(); }, support::kLineBoundMs));
  EXPECT_EQ(kinds, (std::vector<serial::PortEvent::Kind>{serial::PortEvent::kOpened,
                                                         serial::PortEvent::kLost,
                                                         serial::PortEvent::kReturned}));
}

// ---- a private devpts instance, where freed pty numbers are handed out again at once ----

// Runs body in a child process with a devpts instance of its own on /dev/pts (its ptmx bound on
// /dev/ptmx), so the numbers are the child's alone; the body's report comes back. skip says why
// it could not run.
std::string InPrivateDevpts(const std::function<std::string()>& body, std::string& skip) {
  if (geteuid() != 0) {
    skip = "a devpts instance of its own needs root";
    return {};
  }
  const std::string got = ChildReport(
      [&body] {
        if (unshare(CLONE_NEWNS) != 0) return std::string("SKIP unshare: ") + strerror(errno);
        if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
          return std::string("SKIP private mounts: ") + strerror(errno);
        if (mount("devpts", "/dev/pts", "devpts", 0, "newinstance,ptmxmode=0666,mode=0620") != 0)
          return std::string("SKIP devpts: ") + strerror(errno);
        if (mount("/dev/pts/ptmx", "/dev/ptmx", nullptr, MS_BIND, nullptr) != 0)
          return std::string("SKIP ptmx: ") + strerror(errno);
        return body();
      },
      skip);
  if (!skip.empty()) return {};
  if (got.rfind("SKIP ", 0) == 0) {
    skip = got.substr(5);
    return {};
  }
  return got;
}

// A port on the test's own pty line, its events and what it received.
struct PortOnPty {
  serial::SteadyClock clock;
  support::PumpedHandOff handOff;
  support::MemoryStore store;
  std::string received;
  support::CountedLooks* devices = new support::CountedLooks;  // the port's
  TSerialPort port{std::unique_ptr<serial::DeviceFactory>(devices), clock, handOff, store};
  PortOnPty() {
    port.OnRxClusterEvent = [this](TSerialPort* p) { received += p->TakeNextCluster(); };
  }
  bool Lost() {
    return handOff.PumpUntil([&] { return port.State() == serial::PortState::kLost; },
                             support::kLineBoundMs);
  }
  // Lets the watch take three more looks: what a look would do, it has done.
  bool Looks() {
    const int from = devices->looks;
    return handOff.PumpUntil([&] { return devices->looks >= from + 3; }, support::kLineBoundMs);
  }
  // Lets three watch intervals pass where the port has no watch, told by the looks of a second
  // port that watches a name never there: a watch left running would have looked by then.
  bool WatchIntervals() {
    auto* looks = new support::CountedLooks;
    TSerialPort beat{std::unique_ptr<serial::DeviceFactory>(looks), clock, handOff, store};
    beat.SetCommPort("/tmp/tovik-no-such-line");
    beat.SetActive(true);
    return beat.Watching() &&
           handOff.PumpUntil([&] { return looks->looks >= 3; }, support::kLineBoundMs);
  }
};

// The peer of a bare pty number ends and the next program gets the same number: its terminal is
// never opened, nor its typing read.
TEST(PosixPrivateDevpts, AFreedPtyNumberIsNeverReopened) {
  std::string skip;
  const std::string got = InPrivateDevpts(
      [] {
        std::ostringstream out;
        auto first = std::make_unique<support::PtyPair>();
        const std::string number = first->path();
        PortOnPty p;
        p.port.SetCommPort(number);
        p.port.SetActive(true);
        out << "opened=" << p.port.Active();
        first.reset();
        out << " lost=" << p.Lost() << " watching=" << p.port.Watching();
        if (!p.WatchIntervals()) return std::string("no watch intervals");
        support::PtyPair next;  // another program's terminal
        out << " same-number=" << (next.path() == number);
        (void)next.Write("secret\r");
        if (!p.WatchIntervals()) return std::string("no watch intervals");
        out << " active=" << p.port.Active() << " read=" << p.received.size();
        return out.str();
      },
      skip);
  if (!skip.empty()) GTEST_SKIP() << skip;
  EXPECT_EQ(got, "opened=1 lost=1 watching=0 same-number=1 active=0 read=0");
}

// A link left behind leads to the next program's pty of the same number: not reopened; the link
// made anew is.
TEST(PosixPrivateDevpts, AStaleLinkIsNotReopenedALinkMadeAnewIs) {
  std::string skip;
  const std::string got = InPrivateDevpts(
      [] {
        std::ostringstream out;
        char tmpl[] = "/tmp/tovik_link_XXXXXX";
        if (!mkdtemp(tmpl)) return std::string("no folder");
        const std::string link = std::string(tmpl) + "/line";
        auto first = std::make_unique<support::PtyPair>();
        const std::string number = first->path();
        if (symlink(number.c_str(), link.c_str()) != 0) return std::string("no link");
        PortOnPty p;
        p.port.SetCommPort(link);
        p.port.SetActive(true);
        out << "opened=" << p.port.Active();
        first.reset();
        out << " lost=" << p.Lost() << " watching=" << p.port.Watching();
        if (!p.Looks()) return std::string("no looks");  // the link leads nowhere
        support::PtyPair next;
        out << " same-number=" << (next.path() == number);
        if (!p.Looks()) return std::string("no looks");
        out << " stale-opened=" << p.port.Active();
        unlink(link.c_str());
        (void)!symlink(next.path().c_str(), link.c_str());
        out << " anew-opened="
            << p.handOff.PumpUntil([&] { return p.port.Active(); }, support::kLineBoundMs);
        (void)next.Write("back");
        out << " read="
            << p.handOff.PumpUntil([&] { return p.received == "back"; }, support::kLineBoundMs);
        p.port.SetActive(false);
        unlink(link.c_str());
        rmdir(tmpl);
        return out.str();
      },
      skip);
  if (!skip.empty()) GTEST_SKIP() << skip;
  EXPECT_EQ(got, "opened=1 lost=1 watching=1 same-number=1 stale-opened=0 anew-opened=1 read=1");
}

}  // namespace

// ---- a link re-pointed to another program's pty after a loss ----

namespace {

// A session of its own in a child process, with the pty at path as its controlling terminal
// (as a shell has its terminal), until the object goes.
class TerminalInUse {
 public:
  explicit TerminalInUse(const std::string& path) {
    int ready[2], release[2];
    if (pipe(ready) != 0) return;
    if (pipe(release) != 0) {
      close(ready[0]);
      close(ready[1]);
      return;
    }
    pid_ = fork();
    if (pid_ == 0) {
      close(ready[0]);
      close(release[1]);
      // Without O_NOCTTY a session leader without a terminal takes the one it opens.
      const bool taken = setsid() >= 0 && open(path.c_str(), O_RDWR) >= 0;
      char c = taken ? '1' : '0';
      (void)!write(ready[1], &c, 1);
      (void)!read(release[0], &c, 1);
      _exit(0);
    }
    close(ready[1]);
    close(release[0]);
    release_ = release[1];
    char c = 0;
    ok_ = pid_ > 0 && read(ready[0], &c, 1) == 1 && c == '1';
    close(ready[0]);
  }
  ~TerminalInUse() {
    if (release_ >= 0) close(release_);
    if (pid_ > 0) waitpid(pid_, nullptr, 0);
  }
  bool ok() const { return ok_; }

 private:
  pid_t pid_ = -1;
  int release_ = -1;
  bool ok_ = false;
};

termios TermiosOf(const std::string& path) {
  termios t{};
  const int fd = open(path.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
  if (fd >= 0) {
    tcgetattr(fd, &t);
    close(fd);
  }
  return t;
}

void Repoint(const std::string& link, const std::string& to) {
  const std::string made = link + ".new";
  unlink(made.c_str());
  ASSERT_EQ(symlink(to.c_str(), made.c_str()), 0);
  ASSERT_EQ(rename(made.c_str(), link.c_str()), 0);
}

}  // namespace

// The link leads anew to a shell's terminal made after the loss, then to a pty older than the
// loss: each is told as another device, and the shell's terminal keeps its settings; a pty made
// after the loss that is nobody's terminal is the device back.
TEST(PosixReturn, ALinkToAnotherProgramsTerminalIsNotTheDeviceBack) {
  char folder[] = "/tmp/tovik_link_XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string link = std::string(folder) + "/line";
  using support::PtyPair;
  PtyPair older(PtyPair::Master::NonBlocking, PtyPair::Slave::Kept, PtyPair::Line::Cooked);
  ASSERT_TRUE(older.ok());
  // The system's file clock moves on past the older pty's making, so the loss is later.
  struct stat made {};
  ASSERT_EQ(stat(older.path().c_str(), &made), 0);
  auto files = serial::MakeSystemDeviceFactory();
  const int64_t madeNs = int64_t(made.st_ctim.tv_sec) * 1000000000 + made.st_ctim.tv_nsec;
  while (files->NodeTimeNs() <= madeNs) std::this_thread::sleep_for(std::chrono::milliseconds(1));

  auto first = std::make_unique<PtyPair>();
  ASSERT_EQ(symlink(first->path().c_str(), link.c_str()), 0);
  PortOnPty p;
  std::vector<serial::DeviceId> others;
  p.port.OnPortEvent = [&](TSerialPort*, const serial::PortEvent& e) {
    if (e.kind == serial::PortEvent::kOtherDevice) others.push_back(e.found);
  };
  p.port.SetCommPort(link);
  p.port.SetActive(true);
  ASSERT_TRUE(p.port.Active());
  first.reset();
  ASSERT_TRUE(p.Lost());
  auto settled = [&](size_t told) {
    return p.handOff.PumpUntil([&] { return p.port.Active() || others.size() >= told; },
                               support::kLineBoundMs);
  };

  PtyPair shells(PtyPair::Master::NonBlocking, PtyPair::Slave::Closed, PtyPair::Line::Cooked);
  TerminalInUse shell(shells.path());
  ASSERT_TRUE(shell.ok());
  const termios before = TermiosOf(shells.path());
  Repoint(link, shells.path());
  ASSERT_TRUE(settled(1));
  EXPECT_FALSE(p.port.Active());
  ASSERT_EQ(others.size(), 1u);
  EXPECT_EQ(others.back().path, shells.path());
  EXPECT_TRUE(others.back().sessionTerminal);
  const termios after = TermiosOf(shells.path());
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  EXPECT_NE(after.c_lflag & ICANON, 0u);

  Repoint(link, older.path());
  ASSERT_TRUE(settled(2));
  EXPECT_FALSE(p.port.Active());
  ASSERT_EQ(others.size(), 2u);
  EXPECT_EQ(others.back().path, older.path());
  EXPECT_NE(TermiosOf(older.path()).c_lflag & ICANON, 0u);

  PtyPair next;
  Repoint(link, next.path());
  EXPECT_TRUE(p.handOff.PumpUntil([&] { return p.port.Active(); }, support::kLineBoundMs));
  (void)next.Write("back");
  EXPECT_TRUE(p.handOff.PumpUntil([&] { return p.received == "back"; }, support::kLineBoundMs));
  p.port.SetActive(false);
  unlink(link.c_str());
  rmdir(folder);
}

// A port refused as held by another program is looked at again, and opens once let go.
TEST(PosixReturn, ABusyPortOpensOnceItsHolderLetsGo) {
  char folder[] = "/tmp/tovik_link_XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string link = std::string(folder) + "/line";
  support::PtyPair pair(support::PtyPair::Master::NonBlocking, support::PtyPair::Slave::Kept);
  ASSERT_TRUE(pair.ok());
  ASSERT_EQ(symlink(pair.path().c_str(), link.c_str()), 0);
  ASSERT_EQ(ioctl(pair.slave(), TIOCEXCL), 0);  // as another program holds it
  PortOnPty p;
  p.port.SetCommPort(link);
  p.port.SetActive(true);
  EXPECT_FALSE(p.port.Active());
  EXPECT_EQ(p.port.Failure().fault, OpenFault::kBusy);
  EXPECT_TRUE(p.port.Watching());
  ASSERT_TRUE(p.Looks());
  EXPECT_FALSE(p.port.Active());
  ASSERT_EQ(ioctl(pair.slave(), TIOCNXCL), 0);
  EXPECT_TRUE(p.handOff.PumpUntil([&] { return p.port.Active(); }, support::kLineBoundMs));
  (void)pair.Write("free");
  EXPECT_TRUE(p.handOff.PumpUntil([&] { return p.received == "free"; }, support::kLineBoundMs));
  p.port.SetActive(false);
  unlink(link.c_str());
  rmdir(folder);
}
