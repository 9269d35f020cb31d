// The Linux tty back end.
#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <mutex>
#include <sstream>
#include <vector>

#include "serial/core/Device.h"
#include "serial/core/LineCodes.h"
#include "serial/core/LineErrors.h"
#include "serial/core/ParityMarks.h"
#include "serial/core/PortName.h"
#include "serial/core/linux/Identity.h"
#include "serial/core/linux/ModemBits.h"
#include "serial/core/linux/Termios2.h"

namespace serial {
namespace {

bool DeviceGoneError(int e) {
  return e == EIO || e == ENXIO || e == ENODEV;
}

// What Linux cannot put on the wire: 4 data bits, 1.5 stop bits, DSR-DTR handshake.
Refused LinuxCannotDo(const LineSettings& s) {
  Refused r = Refused::kNone;
  if (s.dataBits < 5 || s.dataBits > 8) r |= Refused::kDataBits;
  if (s.stopBits == StopBits::kOneAndHalf) r |= Refused::kStopBits;
  if (s.flowControl.Any(Flow::kOutxDsr) || s.flowControl.DtrHandshake()) r |= Refused::kFlow;
  // A rate of 0 would hang the line up instead of setting a speed.
  if (s.baudRate == 0) r |= Refused::kBaudRate;
  // A code outside the named ones is no setting at all, not one that Linux lacks.
  if (!NameOf(kParityNames, s.parityType) || !NameOf(kStopBitsNames, s.stopBits))
    r |= Refused::kByDriver;
  return r;
}

std::string GroupName(gid_t gid) {
  std::vector<char> buf(16384);
  group gr{}, *found = nullptr;
  if (getgrgid_r(gid, &gr, buf.data(), buf.size(), &found) == 0 && found) return gr.gr_name;
  return std::to_string(gid);
}

// Whether process pid has the device open among its descriptors.
bool HasOpen(const std::string& pid, dev_t device) {
  const std::string fdDir = "/proc/" + pid + "/fd";
  DIR* fds = opendir(fdDir.c_str());
  if (!fds) return false;
  bool found = false;
  while (const dirent* f = readdir(fds)) {
    struct stat st {};
    if (f->d_name[0] == '.' || stat((fdDir + "/" + f->d_name).c_str(), &st) != 0) continue;
    if (S_ISCHR(st.st_mode) && st.st_rdev == device) {
      found = true;
      break;
    }
  }
  closedir(fds);
  return found;
}

// The process holding the lock on the device node (/proc/locks names the node by its file
// system's device and inode), still holding the device open. Any other process with the device
// open need not be the holder: a pty's far end, a display's own end of its line. Nothing is
// named when no lock tells it (an exclusive open alone does not say whose it is).
bool FindHolder(const struct stat& node, std::string& name, int64_t& pid) {
  std::ifstream locks("/proc/locks");
  std::string line;
  while (std::getline(locks, line)) {
    std::istringstream fields(line);
    std::string number, kind, advisory, mode, who, where;
    if (!(fields >> number >> kind) || kind == "->" || kind != "FLOCK") continue;
    if (!(fields >> advisory >> mode >> who >> where)) continue;
    unsigned maj = 0, min = 0;
    unsigned long long ino = 0;
    if (std::sscanf(where.c_str(), "%x:%x:%llu", &maj, &min, &ino) != 3) continue;
    if (maj != major(node.st_dev) || min != minor(node.st_dev) || ino != node.st_ino) continue;
    if (!HasOpen(who, node.st_rdev)) continue;
    pid = std::strtoll(who.c_str(), nullptr, 10);
    std::ifstream comm("/proc/" + who + "/comm");
    std::getline(comm, name);
    return true;
  }
  return false;
}

// Fills why from a failed open(2) of the device that stat gave st.
void OpenRefused(int error, const struct stat& st, OpenFailure& why) {
  why.code = error;
  switch (error) {
    case EACCES:
    case EPERM:
      why.fault = OpenFault::kPermission;
      why.owner = UserName(st.st_uid);
      why.group = GroupName(st.st_gid);
      why.groupMayUse = (st.st_mode & (S_IRGRP | S_IWGRP)) == (S_IRGRP | S_IWGRP);
      break;
    case EBUSY:  // another holds it with TIOCEXCL
      why.fault = OpenFault::kBusy;
      FindHolder(st, why.holder, why.holderPid);
      break;
    case ENOENT:
    case ENXIO:
    case ENODEV:
    case EIO:  // a serial port without its hardware
      why.fault = OpenFault::kNoDevice;
      break;
    default:
      why.fault = OpenFault::kOther;
      break;
  }
}

// A folder on the way that this user may not enter makes the path unreadable: the first one
// is named, with its owner and group, as a device without rights is.
void FolderRefused(const std::string& path, OpenFailure& why) {
  for (std::size_t slash = path.find('/', 1); slash != std::string::npos;
       slash = path.find('/', slash + 1)) {
    const std::string folder = path.substr(0, slash);
    struct stat st {};
    if (access(folder.c_str(), X_OK) == 0 || stat(folder.c_str(), &st) != 0) continue;
    why.fault = OpenFault::kPermission;
    why.folder = folder;
    why.owner = UserName(st.st_uid);
    why.group = GroupName(st.st_gid);
    why.groupMayUse = (st.st_mode & S_IXGRP) != 0;
    return;
  }
}

class LinuxDevice : public Device {
 public:
  LinuxDevice(int fd, int wake, bool pty) : fd_(fd), wake_(wake), pty_(pty) {
    haveCounts_ = ReadCounts(counts_);
  }

  ~LinuxDevice() override {
    ioctl(fd_, TIOCNXCL);
    close(fd_);
    close(wake_);
  }

  bool ApplyLineSettings(const LineSettings& s) override {
    if (LinuxCannotDo(s) != Refused::kNone || !tty::ApplyTermios2(fd_, s)) return false;
    decoder_.SetReplacement(s.parityErrorReplacement, s.parityErrorChar);
    return true;
  }

  Refused CannotDo(const LineSettings& s) const override { return LinuxCannotDo(s); }

  // The kernel's pty keeps its own frame (8 bits, no parity) whatever it is asked.
  bool ReportLine(LineReport& r) override {
    if (!tty::ReadTermios2(fd_, r)) return false;
    r.noFraming = pty_;
    return true;
  }

  // A pty has no modem lines (ENOTTY): not a failure of the port.
  bool SetDTR(bool on) override { return ModemBit(TIOCM_DTR, on); }
  bool SetRTS(bool on) override { return ModemBit(TIOCM_RTS, on); }
  // A pty's driver takes the request and sends nothing.
  bool SetBreak(bool on) override { return !pty_ && ioctl(fd_, on ? TIOCSBRK : TIOCCBRK) == 0; }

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

  bool ReadModem(ModemReading& m) override {
    int bits = 0;
    if (ioctl(fd_, TIOCMGET, &bits) != 0) return false;
    m.on = LinesFromTiocm(bits);
    serial_icounter_struct k{};
    m.haveCounts = ioctl(fd_, TIOCGICOUNT, &k) == 0;
    if (m.haveCounts) m.counts = CountsFromIcount(k);
    return true;
  }

  IoResult Read(std::string& out, size_t max) override {
    IoResult r;
    if (raw_.size() < max) raw_.resize(max);
    ssize_t n;
    do n = read(fd_, raw_.data(), max);
    while (n < 0 && errno == EINTR);
    if (n > 0) {
      r.bytes = size_t(n);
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
  bool ModemBit(int bit, bool on) { return ioctl(fd_, on ? TIOCMBIS : TIOCMBIC, &bit) == 0; }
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
  bool pty_;
  // Its replacement is set from the GUI thread; the rest is the worker's, or the purging
  // last holder's.
  ParityMarkDecoder decoder_;
  std::string raw_;
  LineErrorCounts counts_;
  bool haveCounts_ = false;
};

class LinuxDeviceFactory : public DeviceFactory {
 public:
  std::unique_ptr<Device> Open(const std::string& portName, OpenFailure& why) override {
    DeviceId found;
    return OpenChecked(portName, nullptr, why, found);
  }

  std::unique_ptr<Device> OpenChecked(const std::string& portName, const Accept& accept,
                                      OpenFailure& why, DeviceId& found) override {
    why = {};
    why.path = PortDevicePath(portName);
    const std::string& path = why.path;
    found = {};
    struct stat checked {};
    if (stat(path.c_str(), &checked) != 0) {
      why.code = errno;
      why.fault = errno == ENOENT || errno == ENOTDIR ? OpenFault::kNoDevice : OpenFault::kOther;
      if (why.code == EACCES) FolderRefused(path, why);
      return nullptr;
    }
    found = ReadDeviceId(path);
    if (accept && !accept(found)) {
      why.fault = OpenFault::kOtherDevice;
      return nullptr;
    }
    if (!IsTerminalDevice(path)) {
      why.fault = OpenFault::kNotSerial;
      return nullptr;
    }
    int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
      OpenRefused(errno, checked, why);
      return nullptr;
    }
    auto fail = [&](OpenFault fault, int code) {
      why.fault = fault;
      why.code = code;
      close(fd);
      return nullptr;
    };
    // The node must still be the device that was checked and identified.
    struct stat opened {};
    if (fstat(fd, &opened) != 0 || !S_ISCHR(opened.st_mode) || opened.st_rdev != checked.st_rdev ||
        opened.st_dev != checked.st_dev || opened.st_ino != checked.st_ino ||
        uint64_t(opened.st_ino) != found.node.ino)
      return fail(OpenFault::kNoDevice, 0);
    // A pty may have become a terminal in use since it was looked at: asked again with the
    // descriptor open and nothing of the line changed yet, it is left untouched when refused.
    if (accept && found.kind == DeviceId::Kind::kPty) {
      found.sessionTerminal = IsControllingTerminal(uint64_t(opened.st_rdev));
      if (!accept(found)) return fail(OpenFault::kOtherDevice, 0);
    }
    // Another holds it exclusively (root passes that at the open): never take it, and never
    // clear its flag.
    int exclusive = 0;
    if (ioctl(fd, TIOCGEXCL, &exclusive) == 0 && exclusive) {
      fail(OpenFault::kBusy, EBUSY);
      FindHolder(checked, why.holder, why.holderPid);
      return nullptr;
    }
    // The lock first: it keeps a second copy of the program off the port, root included, and
    // until it is ours nothing of the line is changed.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
      const int e = errno;
      fail(e == EWOULDBLOCK ? OpenFault::kBusy : OpenFault::kOther, e);
      if (why.fault == OpenFault::kBusy) FindHolder(checked, why.holder, why.holderPid);
      return nullptr;
    }
    if (ioctl(fd, TIOCEXCL) != 0) return fail(OpenFault::kOther, errno);
    int wake = -1;
    if (!tty::SetRawMode(fd) || (wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) < 0) {
      const int e = errno;
      ioctl(fd, TIOCNXCL);
      return fail(OpenFault::kOther, e);
    }
    return std::make_unique<LinuxDevice>(fd, wake, found.kind == DeviceId::Kind::kPty);
  }

  bool Present(const std::string& portName) override {
    struct stat st {};
    return stat(PortDevicePath(portName).c_str(), &st) == 0;
  }

  DeviceId Identify(const std::string& portName) override {
    return ReadDeviceId(PortDevicePath(portName));
  }

  // File times come from the coarse clock.
  int64_t NodeTimeNs() override {
    timespec t{};
    clock_gettime(CLOCK_REALTIME_COARSE, &t);
    return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
  }

  std::string FindMoved(const DeviceId& id) override {
    return id.kind == DeviceId::Kind::kUsb && !id.link ? FindUsbPort("/sys", "/dev", id.usb) : "";
  }
};

}  // namespace

std::unique_ptr<DeviceFactory> MakeSystemDeviceFactory() {
  return std::make_unique<LinuxDeviceFactory>();
}

}  // namespace serial
