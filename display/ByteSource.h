// Where the display's bytes come from: its own line (display/linux: a pseudo-terminal pair), or a
// serial port through the project's serial component (the same name rules as Tovik's).
#pragma once

#include <QObject>
#include <memory>
#include <string>

#include "display/Options.h"
#include "display/Session.h"
#include "serial/QtSerial.h"

namespace display {

// Whether this system gives the display a line of its own; where it does not (Windows), a
// display with a window offers the ports present instead.
extern const bool kOwnLine;

class ByteSource : public QObject {
  Q_OBJECT

 public:
  // The line the options ask for, feeding the session; empty with error set when it cannot be
  // had.
  static std::unique_ptr<ByteSource> Open(const Options& options, Session& session,
                                          std::string& error);
  // The named port. waitForDevice: a port that did not open is still returned, and opens when
  // its device comes (the component's watch); otherwise it is an error.
  static std::unique_ptr<ByteSource> OpenPort(const std::string& portName,
                                              const LineSettings& settings, Session& session,
                                              std::string& error, bool waitForDevice = false);
  ~ByteSource() override;

  // The name Tovik opens.
  const std::string& Name() const { return name_; }
  // The port, when the line is one; null for the own line.
  QtSerialPort* Port() const { return port_.get(); }

 private:
  ByteSource() = default;
  // The own line and what reads it, per system (display/linux, display/win32).
  static std::unique_ptr<ByteSource> OpenOwn(const std::string& link, Session& session,
                                             std::string& error);

  Session* session_ = nullptr;  // written through the line while it lasts
  std::string name_;
  std::unique_ptr<QObject> own_;  // the own line's reader
  std::unique_ptr<QtSerialPort> port_;
};

// The line the options ask for. When it cannot be had: the reason on standard error and, for a
// display with a window (started from a menu, with no terminal to read), in an error box that
// waits to be closed.
std::unique_ptr<ByteSource> OpenOrTell(const Options& options, Session& session);

}  // namespace display
