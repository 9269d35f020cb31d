// The far end of a serial line as the widget tests play it: Qt's types, and the event loop
// running while it waits, since the program sends and takes bytes through it. On Linux it is a
// pty's master; on Windows the other COM port of a pair (tests/support/win32/ComPair.h).
#pragma once

#include <QByteArray>
#include <QString>
#include <memory>

namespace support::qt {

// A symbolic link to the line's name leads to it, as a device's stable name does; a COM name
// cannot be linked.
extern const bool kLinesLinkable;

// The program opens path(); the test reads and writes here. The line outlives the program's
// closing of it.
class FarEnd {
 public:
  FarEnd();
  ~FarEnd();
  FarEnd(const FarEnd&) = delete;
  FarEnd& operator=(const FarEnd&) = delete;

  bool ok() const;
  // The name the program opens.
  QString path() const;
  // count bytes from the far end, or fewer when the rest do not come.
  QByteArray read(int count);
  // What has come by now.
  QByteArray available();
  bool write(const QByteArray& bytes);

 private:
  struct Far;
  std::unique_ptr<Far> far_;
};

// A line under a name that stays when the line goes, as a device's stable name does: taken
// away as an unplugged adapter is, and another brought back under the same name. On Linux a
// symbolic link to a pty; under Wine a COM port whose socat the test ends and starts again.
class ReturningLine {
 public:
  ReturningLine();
  ~ReturningLine();
  ReturningLine(const ReturningLine&) = delete;
  ReturningLine& operator=(const ReturningLine&) = delete;

  // Empty when this machine offers none; why() then says so.
  QString name() const;
  QString why() const;
  // A new line under the name; true once it is there.
  bool bringUp();
  void takeAway();

 private:
  struct Lines;
  std::unique_ptr<Lines> lines_;
};

}  // namespace support::qt
