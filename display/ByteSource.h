// Where the display's bytes come from: its own pseudo-terminal pair, or a serial port through
// the project's serial component (the same name rules as Tovik's).
#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <memory>
#include <string>

#include "display/Options.h"
#include "display/OwnLine.h"
#include "display/Session.h"
#include "serial/QtSerial.h"

namespace display {

class ByteSource : public QObject {
  Q_OBJECT

 public:
  // The line the options ask for, feeding the session; empty with error set when it cannot be
  // had.
  static std::unique_ptr<ByteSource> Open(const Options& options, Session& session,
                                          std::string& error);
  ~ByteSource() override;

  // The name Tovik opens.
  const std::string& Name() const { return name_; }

 private:
  explicit ByteSource(Session& session) : session_(session) {}
  void ReadOwn();

  Session& session_;
  std::string name_;
  std::unique_ptr<OwnLine> own_;
  std::unique_ptr<QSocketNotifier> notifier_;
  QTimer exclusive_;
  std::unique_ptr<QtSerialPort> port_;
};

// The line the options ask for. When it cannot be had: the reason on standard error and, for a
// display with a window (started from a menu, with no terminal to read), in an error box that
// waits to be closed.
std::unique_ptr<ByteSource> OpenOrTell(const Options& options, Session& session);

}  // namespace display
