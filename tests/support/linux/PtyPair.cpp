/*
 * Plays the far end of a serial line over a pseudo-terminal, with bounded reads and writes that
 * work on a bare descriptor. The transfer loops wait through Ready in short slices when between is
 * given, so that it runs often and can end them early. A hang-up goes through OpenView and
 * SlaveHoldsNothing: the master closes only once the slave's input has been seen empty.
 */
#include "tests/support/linux/PtyPair.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace support {

namespace {

using Clock = std::chrono::steady_clock;

// Waits must stay short while between has work to do.
constexpr int kSliceMs = 5;

// Rounds down, so 0.9 ms left gives 0, which the loops take as time up. A past end gives 0 too,
// since poll would take a negative wait as endless.
int MsUntil(Clock::time_point end) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
  return int(std::max<long long>(0, left.count()));
}

// True once fd is ready for events within ms. A line without its other side reports a hang-up
// at once: the rest of the wait is slept, so that a caller's loop does not spin on it.
bool Ready(int fd, short events, int ms) {
  const auto end = Clock::now() + std::chrono::milliseconds(ms);
  pollfd p{fd, events, 0};
  const int n = poll(&p, 1, ms);
  if (n > 0 && (p.revents & events)) return true;
  if (n > 0) std::this_thread::sleep_until(end);
  return false;
}

}  // namespace

// The bound is on a stall, not on the whole write: each write that moves bytes starts it anew. On
// false, a first part of the bytes may already be written.
bool WriteAll(int fd, std::string_view bytes, const Between& between, int boundMs) {
  auto stalled = Clock::now() + std::chrono::milliseconds(boundMs);
  while (!bytes.empty()) {
    if (between && !between()) return false;
    const int left = MsUntil(stalled);
    if (left == 0) return false;
    if (!Ready(fd, POLLOUT, between ? std::min(left, kSliceMs) : left)) continue;
    const ssize_t w = write(fd, bytes.data(), bytes.size());
    // A full line or an interrupted call is tried again, with the stall bound still running.
    if (w < 0 && errno != EAGAIN && errno != EINTR) return false;
    if (w <= 0) continue;
    bytes.remove_prefix(size_t(w));
    stalled = Clock::now() + std::chrono::milliseconds(boundMs);
  }
  return true;
}

std::string ReadSome(int fd, std::size_t max, int waitMs) {
  if (!Ready(fd, POLLIN, waitMs)) return {};
  std::string s(max, '\0');
  const ssize_t r = read(fd, s.data(), max);
  s.resize(r > 0 ? size_t(r) : 0);
  return s;
}

// One deadline covers the whole read, unlike in WriteAll. When it passes or between gives up, the
// bytes so far are returned, so a short result is the only sign.
std::string ReadExactly(int fd, std::size_t n, const Between& between, int boundMs) {
  std::string got;
  const auto end = Clock::now() + std::chrono::milliseconds(boundMs);
  while (got.size() < n) {
    if (between && !between()) break;
    const int left = MsUntil(end);
    if (left == 0) break;
    got += ReadSome(fd, n - got.size(), between ? std::min(left, kSliceMs) : left);
  }
  return got;
}

PtyPair::PtyPair(Master master, Slave slave, Line line) {
  char name[256] = {};
  if (openpty(&master_, &slave_, name, nullptr, nullptr) != 0) {
    master_ = slave_ = -1;
    return;
  }
  if (line == Line::Raw) {
    termios t{};
    tcgetattr(slave_, &t);
    cfmakeraw(&t);
    tcsetattr(slave_, TCSANOW, &t);
  }
  if (master == Master::NonBlocking) fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
  if (slave == Slave::Closed) CloseSlave();
  path_ = name;
}

PtyPair::~PtyPair() {
  CloseMaster();
  CloseSlave();
}

bool PtyPair::HangUpOnceDelivered(const Between& between, int boundMs) {
  const int view = OpenView(path_);
  if (view < 0) return false;
  const auto end = Clock::now() + std::chrono::milliseconds(boundMs);
  bool delivered = false;
  // The line is looked at before the clock, so even a bound of 0 gets one look.
  while (!(delivered = SlaveHoldsNothing(view)) && Clock::now() < end) {
    if (between && !between()) break;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  close(view);
  if (delivered) CloseMaster();
  return delivered;
}

int PtyPair::TakeMaster() {
  const int fd = master_;
  master_ = -1;
  return fd;
}

void PtyPair::CloseMaster() {
  if (master_ >= 0) close(master_);
  master_ = -1;
}

void PtyPair::CloseSlave() {
  if (slave_ >= 0) close(slave_);
  slave_ = -1;
}

int OpenView(const std::string& path) {
  const int view = open(path.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
  struct stat line {};
  if (view >= 0 || errno != EBUSY || stat(path.c_str(), &line) != 0) return view;
  // Held exclusively, which only root may pass: the port is in this process, so its own
  // descriptor of the line serves, duplicated.
  DIR* fds = opendir("/proc/self/fd");
  if (!fds) return -1;
  int found = -1;
  while (const dirent* entry = readdir(fds)) {
    struct stat held {};
    const int fd = std::atoi(entry->d_name);
    // Without the dot test, atoi would turn "." and ".." into descriptor 0.
    if (entry->d_name[0] == '.' || fd == dirfd(fds) || fstat(fd, &held) != 0) continue;
    if (S_ISCHR(held.st_mode) && held.st_rdev == line.st_rdev) {
      // A duplicate, so the caller can close its view and leave the port's descriptor open.
      found = fcntl(fd, F_DUPFD_CLOEXEC, 0);
      break;
    }
  }
  closedir(fds);
  return found;
}

bool SlaveHoldsNothing(int view) {
  pollfd p{view, POLLIN, 0};
  if (poll(&p, 1, 0) > 0 && (p.revents & POLLIN)) return false;
  int waiting = 0;
  return ioctl(view, FIONREAD, &waiting) == 0 && waiting == 0;
}

// A flock held through another open of the line refuses this one, even within one process; LOCK_NB
// answers at once instead of waiting.
bool LineFree(const std::string& path) {
  const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return false;
  const bool free = flock(fd, LOCK_EX | LOCK_NB) == 0;
  close(fd);  // the lock goes with it
  return free;
}

}  // namespace support
