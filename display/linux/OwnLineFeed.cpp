// The display's own line on Linux: a pseudo-terminal pair offered under a link.
#include <unistd.h>

#include <QSocketNotifier>
#include <QTimer>
#include <cerrno>
#include <cstdlib>

#include "display/ByteSource.h"
#include "display/linux/OwnLine.h"

namespace display {

const bool kOwnLine = true;

namespace {

// Reads the display's end as bytes come, and clears what a peer's exclusive open left behind.
class OwnLineFeed : public QObject {
 public:
  OwnLineFeed(std::unique_ptr<OwnLine> own, Session& session)
      : own_(std::move(own)), session_(session), notifier_(own_->Fd(), QSocketNotifier::Read) {
    connect(&notifier_, &QSocketNotifier::activated, this, &OwnLineFeed::Read);
    exclusive_.setInterval(1000);
    connect(&exclusive_, &QTimer::timeout, this, [this] { own_->ClearLeftExclusive(); });
    exclusive_.start();
  }

 private:
  void Read() {
    // A sender that never pauses still leaves the loop its turn now and then: signals, the
    // window.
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

  std::unique_ptr<OwnLine> own_;
  Session& session_;
  QSocketNotifier notifier_;
  QTimer exclusive_;
};

}  // namespace

std::unique_ptr<ByteSource> ByteSource::OpenOwn(const std::string& link, Session& session,
                                                std::string& error) {
  const LinkFolder folder = FindLinkFolder(std::getenv("XDG_RUNTIME_DIR"), getuid());
  if (!folder.error.empty()) {
    error = folder.error;
    return nullptr;
  }
  std::unique_ptr<OwnLine> own = OwnLine::Make(folder.path, link, error);
  if (!own) return nullptr;
  std::unique_ptr<ByteSource> line(new ByteSource());
  line->name_ = own->LinkPath();
  line->session_ = &session;
  // Non-blocking: an answer the peer does not read is dropped, never waited for.
  session.SetLineWriter([fd = own->Fd()](std::string_view bytes) {
    while (write(fd, bytes.data(), bytes.size()) < 0 && errno == EINTR) {
    }
  });
  line->own_ = std::make_unique<OwnLineFeed>(std::move(own), session);
  return line;
}

}  // namespace display
