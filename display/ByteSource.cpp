#include "display/ByteSource.h"

#include <unistd.h>
#include <cerrno>
#include <cstdio>

#include "common/ErrorBox.h"
#include "display/FrameLog.h"
#include "serial/PortWords.h"
#include "serial/QtSerial.h"

namespace display {

std::unique_ptr<ByteSource> ByteSource::Open(const Options& options, Session& session,
                                             std::string& error) {
  std::unique_ptr<ByteSource> line(new ByteSource(session));
  if (options.port.empty()) {
    const LinkFolder folder = FindLinkFolder(std::getenv("XDG_RUNTIME_DIR"), getuid());
    if (!folder.error.empty()) {
      error = folder.error;
      return nullptr;
    }
    line->own_ = OwnLine::Make(folder.path, options.link, error);
    if (!line->own_) return nullptr;
    line->name_ = line->own_->LinkPath();
    line->notifier_ = std::make_unique<QSocketNotifier>(line->own_->Fd(), QSocketNotifier::Read);
    connect(line->notifier_.get(), &QSocketNotifier::activated, line.get(), &ByteSource::ReadOwn);
    line->exclusive_.setInterval(1000);
    connect(&line->exclusive_, &QTimer::timeout, line.get(),
            [l = line.get()] { l->own_->ClearLeftExclusive(); });
    line->exclusive_.start();
    return line;
  }
  line->port_ = std::make_unique<QtSerialPort>();
  TSerialPort& port = *line->port_;
  port.SetCommPort(options.port);
  port.SetBaudRate(options.line.baud);
  port.SetDataBits(options.line.dataBits);
  port.SetParityType(options.line.parityType);
  port.SetStopBits(options.line.stopBits);
  port.OnRxClusterEvent = [&session](TSerialPort* sender) {
    if (sender->NextClusterSize() >= 0) session.Feed(sender->TakeNextCluster());
  };
  port.SetActive(true);
  if (!port.Active()) {
    // The component's reason in Tovik's words (code page 1250), for a UTF-8 terminal.
    error = "nie można otworzyć portu " + options.port + ": " +
            DataText(serial::FailureWords(port.Failure()));
    return nullptr;
  }
  line->name_ = options.port;
  return line;
}

std::unique_ptr<ByteSource> OpenOrTell(const Options& options, Session& session) {
  std::string error;
  std::unique_ptr<ByteSource> line = ByteSource::Open(options, session, error);
  if (line) return line;
  std::fprintf(stderr, "tovik-display: %s\n", error.c_str());
  if (!options.noWindow) ShowErrorBox(QString::fromStdString(error));
  return nullptr;
}

ByteSource::~ByteSource() = default;

void ByteSource::ReadOwn() {
  // A sender that never pauses still leaves the loop its turn now and then: signals, the window.
  char buffer[65536];
  for (int reads = 0; reads < 16;) {
    const ssize_t n = read(own_->Fd(), buffer, sizeof buffer);
    if (n > 0) {
      session_.Feed(std::string_view(buffer, std::size_t(n)));
      ++reads;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    return;
  }
}

}  // namespace display
