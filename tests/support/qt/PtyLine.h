// The shared pty line as the widget tests use it: Qt's types, and the event loop running while
// it waits, since the program sends and takes bytes through it.
#pragma once

#include <QByteArray>
#include <QString>

#include "tests/support/PtyPair.h"
#include "tests/support/qt/Waits.h"

namespace support::qt {

// The slave stays open with the test, so the line outlives the program's closing of it.
class PtyLine {
 public:
  bool ok() const { return pty_.ok(); }
  QString path() const { return QString::fromStdString(pty_.path()); }
  int master() const { return pty_.master(); }
  // count bytes from the far end, or fewer when the rest do not come.
  QByteArray read(int count) { return QByteArray::fromStdString(pty_.Read(size_t(count), Pump)); }
  // What has come by now.
  QByteArray available() { return QByteArray::fromStdString(pty_.ReadSome(4096, 0)); }
  bool write(const QByteArray& bytes) {
    return pty_.Write(std::string_view(bytes.constData(), size_t(bytes.size())), Pump);
  }
  // Ends the far end, as an unplugged adapter or an ended socat does.
  void hangUp() { pty_.CloseMaster(); }

 private:
  PtyPair pty_{PtyPair::Master::NonBlocking, PtyPair::Slave::Kept};
};

}  // namespace support::qt
