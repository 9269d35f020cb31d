#include "FaultSupport.h"

#include <poll.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDeadlineTimer>

#include "serial/core/SerialPort.h"
#include "tests/support/PtyPair.h"

namespace faults {

Pty::~Pty() {
  ClosePeer();
}

void Pty::ClosePeer() {
  if (peer >= 0) close(peer);
  peer = -1;
}

bool MakePty(Pty& pty) {
  support::PtyPair pair;
  if (!pair.ok()) return false;
  pty.name = pair.path();
  pty.peer = pair.TakeMaster();
  return true;
}

std::string Pattern(std::size_t n, unsigned seed) {
  std::string s(n, '\0');
  unsigned x = seed * 2654435761u + 1;
  for (std::size_t i = 0; i < n; ++i) {
    x = x * 1103515245u + 12345u;
    s[i] = static_cast<char>(x >> 16);
  }
  return s;
}

void Received::Attach(TSerialPort& port) {
  port.OnRxClusterEvent = [this](TSerialPort* p) {
    bytes += p->TakeNextCluster();
    ++clusters;
  };
}

bool WaitFor(const std::function<bool()>& done, int boundMs) {
  QDeadlineTimer bound(boundMs);
  while (!done()) {
    if (bound.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    usleep(1000);
  }
  return true;
}

std::string ReadPeer(int fd, std::size_t n, int boundMs) {
  std::string got;
  WaitFor(
      [&] {
        char buf[4096];
        ssize_t r;
        while (got.size() < n && (r = read(fd, buf, std::min(sizeof buf, n - got.size()))) > 0)
          got.append(buf, static_cast<std::size_t>(r));
        return got.size() >= n;
      },
      boundMs);
  return got;
}

QString LinkWorks(TSerialPort& port) {
  Pty line;
  if (!MakePty(line)) return "no pty";
  Received in;
  in.Attach(port);
  port.SetActive(false);
  port.SetCommPort(line.name);
  port.SetActive(true);
  if (!port.Active()) return "a fresh line does not open";

  const std::string frame = Pattern(300, 7);
  port.Send(frame);
  const std::string out = ReadPeer(line.peer, frame.size());
  if (out != frame)
    return QString("sent %1 bytes, the line got %2").arg(frame.size()).arg(out.size());

  const std::string back = Pattern(200, 8);
  if (write(line.peer, back.data(), back.size()) != static_cast<ssize_t>(back.size()))
    return "peer write failed";
  if (!WaitFor([&] { return in.bytes.size() >= back.size(); }))
    return QString("received %1 of %2 bytes").arg(in.bytes.size()).arg(back.size());
  if (in.bytes != back) return "received bytes differ";
  port.SetActive(false);
  port.OnRxClusterEvent = nullptr;
  return port.Active() ? "does not close" : QString();
}

}  // namespace faults
