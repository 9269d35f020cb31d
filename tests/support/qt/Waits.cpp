/*
 * Turns the Qt event loop while a test waits, the timer wait being built on WaitFor.
 */
#include "Waits.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <QTimer>

namespace support::qt {

bool Pump() {
  QCoreApplication::processEvents();
  return true;
}

bool WaitFor(const std::function<bool()>& done, int boundMs) {
  const QDeadlineTimer bound(boundMs);
  // The condition is checked before the bound, so one that already holds succeeds even with
  // boundMs 0.
  while (!done()) {
    if (bound.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(1);
  }
  return true;
}

bool PastTimersDueWithin(int ms) {
  QTimer marker;
  marker.setSingleShot(true);
  marker.start(ms);
  return WaitFor([&] { return !marker.isActive(); });
}

}  // namespace support::qt
