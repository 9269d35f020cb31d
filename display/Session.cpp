#include "display/Session.h"

#include <QTime>

namespace display {

Session::Session(const protocol::ExpectedFormat& format, std::FILE* print, QObject* parent)
    : QObject(parent), reader_(format), print_(print) {
  clock_.start();
  expiry_.setSingleShot(true);
  connect(&expiry_, &QTimer::timeout, this, [this] {
    reader_.Expire(clock_.elapsed(), frames_);
    Handle(frames_);
  });
}

void Session::Feed(std::string_view bytes) {
  reader_.Feed(bytes, clock_.elapsed(), frames_);
  Handle(frames_);
}

void Session::SetFormat(const protocol::ExpectedFormat& format) {
  reader_.SetFormat(format);
  ArmExpiry();
}

void Session::Print(const std::string& line) {
  if (!print_) return;
  std::fwrite(line.data(), 1, line.size(), print_);
  std::fputc('\n', print_);
  std::fflush(print_);
}

Face Session::CurrentFace() const {
  return faceVersion_ ? FaceFor(lastTaken_) : Face{};
}

void Session::Handle(std::vector<protocol::ReadFrame>& frames) {
  if (!frames.empty()) {
    const std::string time = QTime::currentTime().toString(u"HH:mm:ss.zzz").toStdString();
    // Only the last frame taken shows.
    for (auto f = frames.rbegin(); f != frames.rend(); ++f) {
      if (f->Taken()) {
        lastTaken_ = *f;
        break;
      }
    }
    for (protocol::ReadFrame& frame : frames) {
      if (frame.Taken()) {
        ++taken_;
        ++faceVersion_;
      } else {
        ++rejected_;
      }
      if (print_) Print(PrintLine(frame, frame.Taken() ? FaceFor(frame) : Face{}));
      log_.Add(time, std::move(frame));
    }
    frames.clear();
  }
  ArmExpiry();
}

void Session::ArmExpiry() {
  const std::optional<int64_t> deadline = reader_.Deadline();
  if (!deadline) {
    expiry_.stop();
    return;
  }
  expiry_.start(int(std::max<int64_t>(0, *deadline - clock_.elapsed())));
}

}  // namespace display
