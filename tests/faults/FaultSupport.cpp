/*
 * Blocks writes to settings, makes repeatable test bytes and checks a serial port end to end.
 * SaveBlocker changes process or file system state in its constructor, and its destructor undoes
 * the one change that took hold, so its lifetime brackets the failing save. LinkWorks sends one
 * Pattern out through a pseudo-terminal and gathers another through Received, comparing both byte
 * for byte.
 */
#include "FaultSupport.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <QFile>

#include "serial/core/SerialPort.h"
#include "tests/support/linux/PtyPair.h"
#include "tests/support/qt/Waits.h"

namespace faults {

using support::qt::Pump;
using support::qt::WaitFor;

SaveBlocker::SaveBlocker(const QString& how, const QString& file, const QString& folder,
                         qint64 keep)
    : how_(how), path_(how == "file" ? file : folder) {
  if (how == "full") {
    getrlimit(RLIMIT_FSIZE, &oldLimit_);
    signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails with EFBIG instead
    rlimit limit = oldLimit_;
    // Only the soft limit drops, so the destructor can raise it again without privileges. With
    // `keep` 50, a file can grow to 66 bytes.
    limit.rlim_cur = rlim_t(keep + 16);
    ok_ = limited_ = setrlimit(RLIMIT_FSIZE, &limit) == 0;
  } else if (geteuid() == 0) {
    ok_ = immutable_ = SetImmutable(true);
  } else {
    // The execute bit stays so that a folder can still be entered.
    ok_ = QFile::setPermissions(path_, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
  }
}

SaveBlocker::~SaveBlocker() {
  if (limited_) {
    // The limit goes back first: under the signal's default action an oversized write would kill
    // the process.
    setrlimit(RLIMIT_FSIZE, &oldLimit_);
    signal(SIGXFSZ, SIG_DFL);
  } else if (immutable_) {
    SetImmutable(false);
  } else if (ok_) {
    QFile::setPermissions(path_,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  }
}

bool SaveBlocker::SetImmutable(bool on) {
  // Read access is enough for the flag calls; an immutable file could not be opened for writing to
  // clear the flag.
  const int fd = open(QFile::encodeName(path_).constData(), O_RDONLY | O_NONBLOCK);
  if (fd < 0) return false;
  int flags = 0;
  bool done = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
  done = done && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  close(fd);
  return done;
}

std::string Pattern(std::size_t n, unsigned seed) {
  std::string s(n, '\0');
  unsigned x = seed * 2654435761u + 1;
  for (std::size_t i = 0; i < n; ++i) {
    x = x * 1103515245u + 12345u;
    // The low bits of such a generator repeat in short cycles, so bits 16 to 23 are taken.
    s[i] = static_cast<char>(x >> 16);
  }
  return s;
}

void Received::Attach(TSerialPort& port) {
  // The handler keeps this object's address, so the object must outlive it.
  port.OnRxClusterEvent = [this](TSerialPort* p) {
    bytes += p->TakeNextCluster();
    ++clusters;
  };
}

QString LinkWorks(TSerialPort& port) {
  support::PtyPair line;
  if (!line.ok()) return "no pty";
  Received in;
  in.Attach(port);
  port.SetActive(false);
  port.SetCommPort(line.path());
  port.SetActive(true);
  if (!port.Active()) return "a fresh line does not open";

  const std::string frame = Pattern(300, 7);
  port.Send(frame);
  const std::string out = line.Read(frame.size(), Pump);
  if (out != frame)
    return QString("sent %1 bytes, the line got %2").arg(frame.size()).arg(out.size());

  const std::string back = Pattern(200, 8);
  if (!line.Write(back, Pump)) return "peer write failed";
  // The bytes may come in several clusters, so the total is awaited.
  if (!WaitFor([&] { return in.bytes.size() >= back.size(); }))
    return QString("received %1 of %2 bytes").arg(in.bytes.size()).arg(back.size());
  if (in.bytes != back) return "received bytes differ";
  port.SetActive(false);
  port.OnRxClusterEvent = nullptr;
  return port.Active() ? "does not close" : QString();
}

}  // namespace faults
