#include "TestSupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

PtyLine::PtyLine() {
  char name[256] = {};
  if (openpty(&master_, &slave_, name, nullptr, nullptr) != 0) {
    master_ = slave_ = -1;
    return;
  }
  termios raw{};
  tcgetattr(slave_, &raw);
  cfmakeraw(&raw);
  tcsetattr(slave_, TCSANOW, &raw);
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
  path_ = QString::fromLocal8Bit(name);
}

PtyLine::~PtyLine() {
  if (master_ >= 0) close(master_);
  if (slave_ >= 0) close(slave_);
}

QByteArray PtyLine::read(int count) {
  QByteArray got;
  // A safety net against a hang, not a measurement: the bytes normally come at once.
  const QDeadlineTimer giveUp(10000);
  while (got.size() < count && !giveUp.hasExpired()) {
    QCoreApplication::processEvents();
    pollfd p{master_, POLLIN, 0};
    if (poll(&p, 1, 10) > 0 && (p.revents & POLLIN)) {
      char buffer[512];
      const ssize_t n = ::read(master_, buffer, sizeof buffer);
      if (n > 0) got.append(buffer, n);
    }
  }
  return got;
}

void PtyLine::write(const QByteArray& bytes) {
  qsizetype done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(master_, bytes.constData() + done, size_t(bytes.size() - done));
    if (n > 0) done += n;
  }
}

void PtyLine::hangUp() {
  if (master_ >= 0) close(master_);
  master_ = -1;
}
