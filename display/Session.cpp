#include "display/Session.h"

#include <QTime>
#include <cerrno>

#include "common/ParentConsole.h"

namespace display {

Session::Session(const protocol::ExpectedFormat& format, std::FILE* print, QObject* parent)
    : QObject(parent), reader_(format), print_(print), chainTaken_(std::size_t(format.chain)) {
  clock_.start();
  expiry_.setSingleShot(true);
  connect(&expiry_, &QTimer::timeout, this, [this] {
    reader_.Expire(clock_.elapsed(), frames_);
    Handle(frames_);
  });
  repeatsDue_.setSingleShot(true);
  repeatsDue_.setInterval(1000);
  connect(&repeatsDue_, &QTimer::timeout, this, &Session::TellRepeats);
}

Session::~Session() {
  TellRepeats();
}

void Session::Feed(std::string_view bytes) {
  reader_.Feed(bytes, clock_.elapsed(), frames_);
  Handle(frames_);
}

void Session::SetFormat(const protocol::ExpectedFormat& format) {
  TellRepeats();
  repeatedText_.clear();
  // Another chain shows nothing yet.
  if (format.address != Format().address || format.chain != Format().chain) {
    chainTaken_.assign(std::size_t(format.chain), std::nullopt);
    if (format.chain > 1) ++faceVersion_;
  }
  reader_.SetFormat(format);
  ArmExpiry();
}

void Session::Print(const std::string& line) {
  if (!print_) return;
  if (WriteText(print_, line + '\n')) return;
  const int error = errno;
  print_ = nullptr;
  emit PrintFailed(error);
}

void Session::TellRepeats() {
  repeatsDue_.stop();
  if (!repeats_) return;
  Tell(repeatedTime_, std::move(repeated_), repeats_);
  repeats_ = 0;
}

void Session::Tell(const std::string& time, protocol::ReadFrame frame, std::size_t times) {
  if (print_) Print(PrintLine(frame, frame.Taken() ? FaceFor(frame) : Face{}, times));
  log_.Add(time, std::move(frame), times);
}

Face Session::CurrentFace() const {
  return faceVersion_ ? FaceFor(lastTaken_) : Face{};
}

Face Session::FaceAt(int index) const {
  if (index < 0 || std::size_t(index) >= chainTaken_.size() || !chainTaken_[index]) return {};
  return FaceFor(*chainTaken_[index]);
}

void Session::ShowOnChain(const protocol::ReadFrame& frame) {
  const protocol::ExpectedFormat& format = reader_.Format();
  chainTaken_.resize(std::size_t(format.chain));
  if (!frame.address) {
    for (auto& shown : chainTaken_) shown = frame;
  } else if (format.Takes(*frame.address)) {
    chainTaken_[*frame.address - format.address] = frame;
  }
}

void Session::Handle(std::vector<protocol::ReadFrame>& frames) {
  if (!frames.empty()) {
    const std::string time = QTime::currentTime().toString(u"HH:mm:ss.zzz").toStdString();
    std::size_t answers = 0;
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
        ShowOnChain(frame);
        ++answers;
        TellRepeats();
        repeatedText_.clear();
      } else {
        ++rejected_;
        std::string text = protocol::RejectionText(frame);
        if (text == repeatedText_) {
          repeated_ = std::move(frame);
          repeatedTime_ = time;
          if (!repeats_++) repeatsDue_.start();
          continue;
        }
        TellRepeats();
        repeatedText_ = std::move(text);
      }
      Tell(time, std::move(frame), 1);
    }
    frames.clear();
    // In one write: a port drops a send made while its last one is under way.
    if (answering_ && write_ && answers) write_(std::string(answers, '\x06'));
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
