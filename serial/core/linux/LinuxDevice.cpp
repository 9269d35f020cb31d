// The Linux tty back end.
#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <mutex>

#include "serial/core/Device.h"
#include "serial/core/LineCodes.h"
#include "serial/core/ParityMarks.h"
#include "serial/core/PortName.h"
#include "serial/core/linux/Termios2.h"

namespace serial {
namespace {

bool DeviceGoneError(int e) {
  return e == EIO || e == ENXIO || e == ENODEV;
}

// What Linux cannot put on the wire: 4 data bits, 1.5 stop bits, DSR-DTR handshake.
bool LinuxCanDo(const LineSettings& s) {
  if (s.dataBits < 5 || s.dataBits > 8) return false;
  if (s.stopBits != kStopBitsOne && s.stopBits != kStopBitsTwo) return false;
  if (s.parityType > kParitySpace) return false;
  if ((s.flowControl & kFlowOutxDsr) || (s.flowControl & kFlowDtrControl) == kFlowDtrHandshake)
    return false;
  // A rate of 0 would hang the line up instead of setting a speed.
  return s.baudRate != 0;
}

class LinuxDevice : public Device {
 public:
  LinuxDevice(int fd, int wake) : fd_(fd), wake_(wake) { haveCounts_ = ReadCounts(counts_); }

  ~LinuxDevice() override {
    ioctl(fd_, TIOCNXCL);
    close(fd_);
    close(wake_);
  }

  bool ApplyLineSettings(const LineSettings& s) override {
    if (!LinuxCanDo(s) || !tty::ApplyTermios2(fd_, s)) return false;
    replace_ = s.parityErrorReplacement;
    replacement_ = s.parityErrorChar;
    return true;
  }

  // A pty has no modem lines (ENOTTY): not a failure of the port.
  void SetDTR(bool on) override { ModemBit(TIOCM_DTR, on); }
  void SetRTS(bool on) override { ModemBit(TIOCM_RTS, on); }
  void SetBreak(bool on) override { ioctl(fd_, on ? TIOCSBRK : TIOCCBRK); }

  LineCheck Check() override {
    LineCheck c;
    int waiting = 0;
    if (ioctl(fd_, FIONREAD, &waiting) == 0)
      c.waiting = waiting > 0 ? size_t(waiting) : 0;
    else
      c.gone = DeviceGoneError(errno);
    LineErrorCounts now;
    if (haveCounts_ && ReadCounts(now)) {
      c.errorFlags = ErrorFlagsBetween(counts_, now);
      counts_ = now;
    }
    return c;
  }

  IoResult Read(std::string& out, size_t max) override {
    IoResult r;
    if (raw_.size() < max) raw_.resize(max);
    ssize_t n;
    do n = read(fd_, raw_.data(), max);
    while (n < 0 && errno == EINTR);
    if (n > 0) {
      r.bytes = size_t(n);
      decoder_.SetReplacement(replace_, replacement_);
      decoder_.Decode(std::string_view(raw_.data(), r.bytes), out);
    } else if (n == 0) {
      r.gone = true;  // with VMIN 1, end of file is a hang-up
    } else if (errno != EAGAIN && errno != EWOULDBLOCK) {
      r.gone = DeviceGoneError(errno);
      r.failed = !r.gone;
    }
    return r;
  }

  IoResult Write(const char* data, size_t n) override {
    IoResult r;
    if (n == 0) return r;
    ssize_t w;
    do w = write(fd_, data, n);
    while (w < 0 && errno == EINTR);
    if (w > 0) {
      r.bytes = size_t(w);
    } else if (w < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
      r.gone = DeviceGoneError(errno);
      r.failed = !r.gone;
    }
    return r;
  }

  void Purge() override {
    tty::FlushQueues(fd_);
    decoder_.Reset();
  }

  unsigned Wait(uint32_t timeoutMs, bool wantWritable) override {
    pollfd p[2] = {{fd_, short(POLLIN | (wantWritable ? POLLOUT : 0)), 0}, {wake_, POLLIN, 0}};
    int ms = timeoutMs > 0x7FFFFFFF ? 0x7FFFFFFF : int(timeoutMs);
    if (poll(p, 2, ms) <= 0) return kWaitTimeout;
    unsigned r = 0;
    if (p[0].revents & POLLIN) r |= kWaitReadable;
    if (p[0].revents & POLLOUT) r |= kWaitWritable;
    if (p[0].revents & (POLLHUP | POLLERR | POLLNVAL)) r |= kWaitHangUp;
    if (p[1].revents & POLLIN) {
      eventfd_t v;
      eventfd_read(wake_, &v);
      r |= kWaitWoken;
    }
    return r;
  }

  void Wake() override { eventfd_write(wake_, 1); }

 private:
  void ModemBit(int bit, bool on) { ioctl(fd_, on ? TIOCMBIS : TIOCMBIC, &bit); }
  // A pty has no error counters (ENOTTY): no flags, not an error.
  bool ReadCounts(LineErrorCounts& c) {
    serial_icounter_struct k{};
    if (ioctl(fd_, TIOCGICOUNT, &k) != 0) return false;
    c = {uint64_t(k.buf_overrun), uint64_t(k.overrun), uint64_t(k.parity), uint64_t(k.frame),
         uint64_t(k.brk)};
    return true;
  }

  int fd_;
  int wake_;
  std::atomic<bool> replace_{false};
  std::atomic<char> replacement_{0};
  ParityMarkDecoder decoder_;  // worker only, and Purge once the worker is idle
  std::string raw_;
  LineErrorCounts counts_;
  bool haveCounts_ = false;
};

class LinuxDeviceFactory : public DeviceFactory {
 public:
  std::unique_ptr<Device> Open(const std::string& portName) override {
    std::string path = PortDevicePath(portName);
    struct stat checked {};
    if (!IsTerminalDevice(path) || stat(path.c_str(), &checked) != 0) return nullptr;
    int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return nullptr;
    // The node must still be the device that was checked.
    struct stat opened {};
    bool ok = fstat(fd, &opened) == 0 && S_ISCHR(opened.st_mode) &&
              opened.st_rdev == checked.st_rdev && ioctl(fd, TIOCEXCL) == 0;
    // Root passes TIOCEXCL; the lock keeps a second copy of the program off the port.
    ok = ok && flock(fd, LOCK_EX | LOCK_NB) == 0;
    ok = ok && tty::SetLocalMode(fd);
    int wake = ok ? eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK) : -1;
    if (wake < 0) {
      if (ok) ioctl(fd, TIOCNXCL);
      close(fd);
      return nullptr;
    }
    return std::make_unique<LinuxDevice>(fd, wake);
  }
};

}  // namespace

std::unique_ptr<DeviceFactory> MakeSystemDeviceFactory() {
  return std::make_unique<LinuxDeviceFactory>();
}

}  // namespace serial
