/*
 * Feeds line bytes to the frame reader by a steady clock, and passes each frame it ends to the
 * log, the print output, the faces and the answer on the line. Feed and the expiry timer both fill
 * the shared frames_ and hand it to Handle, which leaves it empty for the next call. Two
 * single-shot timers follow the reader's deadline and the waiting sum, and are armed anew after
 * the calls that can change them.
 */
#include "display/Session.h"

#include <QTime>
#include <algorithm>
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
  connect(&repeatsDue_, &QTimer::timeout, this, [this] {
    if (std::optional<RepeatLines::Told> sum = repeats_.Due(clock_.elapsed()))
      Tell(std::move(*sum));
    ArmRepeats();
  });
}

Session::~Session() {
  TellRepeats();
}

void Session::Feed(std::string_view bytes) {
  reader_.Feed(bytes, clock_.elapsed(), frames_);
  Handle(frames_);
}

void Session::SetFormat(const protocol::ExpectedFormat& format) {
  // The waiting sum belongs to the old format, so it is told before the reader changes.
  TellRepeats();
  repeats_.Forget();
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
  // Read before other calls can change errno; print_ is cleared before the signal, so a slot that
  // prints does not write again.
  const int error = errno;
  print_ = nullptr;
  emit PrintFailed(error);
}

void Session::TellRepeats() {
  if (std::optional<RepeatLines::Told> sum = repeats_.Due(clock_.elapsed(), true))
    Tell(std::move(*sum));
  ArmRepeats();
}

void Session::ArmRepeats() {
  const std::optional<int64_t> due = repeats_.DueAt();
  if (!due) {
    repeatsDue_.stop();
    return;
  }
  // The extra millisecond keeps a timer that fires slightly early from asking Due before the sum
  // is due.
  repeatsDue_.start(int(std::max<int64_t>(0, *due - clock_.elapsed())) + 1);
}

void Session::Tell(RepeatLines::Told told) {
  const protocol::ReadFrame& frame = told.frame;
  if (print_) Print(PrintLine(frame, frame.Taken() ? FaceFor(frame) : Face{}, told.times));
  // The reference above points into told, so the frame must not be used after this move.
  log_.Add(told.time, std::move(told.frame), told.times);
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
    // With a first address of 5, a frame for address 7 lands at index 2.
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
        // Copied before the loop below, which moves the frames away.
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
      } else {
        ++rejected_;
      }
      for (RepeatLines::Told& told : repeats_.Ended(std::move(frame), time, clock_.elapsed()))
        Tell(std::move(told));
    }
    frames.clear();
    ArmRepeats();
    // In one write: a port drops a send made while its last one is under way.
    if (answering_ && write_ && answers) write_(std::string(answers, '\x06'));
  }
  // Needed even when no frame ended, since the bytes just read may have changed the deadline.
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
