/*
 * Joins a session to its line in both directions: received clusters go to Session::Feed, and what
 * the session writes goes out through the port. Open chooses between the own line and a named
 * port, and OpenOrTell adds the report of a failure. The handlers keep plain references to the
 * session, so it must outlive the line.
 */
#include "display/ByteSource.h"

#include <cstdio>

#include "common/ErrorBox.h"
#include "common/ParentConsole.h"
#include "display/FrameLog.h"
#include "serial/PortWords.h"
#include "serial/QtSerial.h"

namespace display {

std::unique_ptr<ByteSource> ByteSource::Open(const Options& options, Session& session,
                                             std::string& error) {
  if (options.port.empty()) return OpenOwn(options.link, session, error);
  return OpenPort(options.port, options.line, session, error);
}

std::unique_ptr<ByteSource> ByteSource::OpenPort(const std::string& portName,
                                                 const LineSettings& settings, Session& session,
                                                 std::string& error, bool waitForDevice) {
  std::unique_ptr<ByteSource> line(new ByteSource());
  line->port_ = std::make_unique<QtSerialPort>();
  TSerialPort& port = *line->port_;
  port.SetCommPort(portName);
  port.SetBaudRate(settings.baud);
  port.SetDataBits(settings.dataBits);
  port.SetParityType(settings.parityType);
  port.SetStopBits(settings.stopBits);
  // Set before the port is activated, so that nothing received on opening finds the handler
  // missing.
  port.OnRxClusterEvent = [&session](TSerialPort* sender) {
    if (sender->NextClusterSize() >= 0) session.Feed(sender->TakeNextCluster());
  };
  port.SetActive(true);
  if (!port.Active() && !waitForDevice) {
    // The component's reason in Tovik's words (code page 1250), for a UTF-8 terminal.
    error = "nie można otworzyć portu " + portName + ": " +
            DataText(serial::FailureWords(port.Failure()));
    return nullptr;
  }
  line->name_ = portName;
  // Set only once the line is kept: a line dropped by the error return above leaves the session's
  // writer alone when it is destroyed.
  line->session_ = &session;
  // The reference stays good when the caller takes the line, since the port itself does not move.
  session.SetLineWriter([&port](std::string_view bytes) { port.Send(bytes); });
  return line;
}

std::unique_ptr<ByteSource> OpenOrTell(const Options& options, Session& session) {
  std::string error;
  std::unique_ptr<ByteSource> line = ByteSource::Open(options, session, error);
  if (line) return line;
  WriteText(stderr, "tovik-display: " + error + "\n");
  if (!options.noWindow) ShowErrorBox(QString::fromStdString(error));
  return nullptr;
}

ByteSource::~ByteSource() {
  // The writer refers to the port, so it is withdrawn here, before port_ is destroyed.
  if (session_) session_->SetLineWriter({});
}

}  // namespace display
