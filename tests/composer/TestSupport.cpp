/*
 * Drives the master end of a pseudo-terminal for widget tests. Reading alternates Qt event
 * processing with short polls, so that code living in the same event loop can run and send its
 * bytes.
 */
#include "TestSupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <poll.h>
#include <unistd.h>

QByteArray PtyLine::read(int count) {
  QByteArray got;
  // A safety net against a hang, not a measurement: the bytes normally come at once.
  const QDeadlineTimer giveUp(10000);
  while (got.size() < count && !giveUp.hasExpired()) {
    QCoreApplication::processEvents();
    pollfd p{master(), POLLIN, 0};
    if (poll(&p, 1, 10) > 0 && (p.revents & POLLIN)) {
      char buffer[512];
      // Takes whatever is waiting, so the result may exceed count.
      const ssize_t n = ::read(master(), buffer, sizeof buffer);
      if (n > 0) got.append(buffer, n);
    }
  }
  return got;
}

void PtyLine::write(const QByteArray& bytes) {
  qsizetype done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(master(), bytes.constData() + done, size_t(bytes.size() - done));
    if (n > 0) done += n;
  }
}

void PtyLine::hangUp() {
  pty_.CloseMaster();
}
