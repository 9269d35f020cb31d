/*
 * Cuts a byte stream into frames and reports each one, taken or rejected, as a ReadFrame in the
 * caller's vector. Feed first lets Expire end what has gone stale, then runs the bytes through
 * three states: between frames, inside one, or skipping the rest of an overlong one. Finish splits
 * a completed frame into header fields and data. With no start marker configured, the idle state
 * is InFrame, so any byte may begin a frame and none counts as stray. The times passed in must
 * come from one clock, as timeouts are differences between them.
 */
#include "protocol/FrameReader.h"

#include "common/HexDigits.h"

namespace protocol {

std::string RejectionText(const ReadFrame& frame) {
  switch (frame.rejection) {
    case Rejection::None:
      return {};
    case Rejection::OtherAddress:
      return "ramka dla innego adresu (" + (frame.address ? HexByteText(*frame.address) : "--") +
             ")";
    case Rejection::NoStartMarker:
      return "brak znacznika początku ramki";
    case Rejection::NoEndMarker:
      return "brak znacznika końca ramki (przed nim przyszedł nowy znacznik początku)";
    case Rejection::HeaderNotHex:
      return "znaki nagłówka nie są cyframi szesnastkowymi";
    case Rejection::HeaderCut:
      return "ramka krótsza niż jej nagłówek";
    case Rejection::StrayBytes:
      return "zbędne bajty między ramkami (bajtów: " + std::to_string(frame.byteCount) + ")";
    case Rejection::TimedOut:
      return "niedokończona ramka: brak końca 1 s po ostatnim bajcie";
    case Rejection::TooLong:
      return "ramka dłuższa niż " + std::to_string(FrameReader::kMaxFrameBytes) + " bajtów";
  }
  return {};
}

FrameReader::FrameReader(const ExpectedFormat& format) : format_(format), state_(Idle()) {}

// Also the reader's full reset: Expire calls it with the current format. lastByteMs_ may keep its
// old value, since it is read only while something is pending.
void FrameReader::SetFormat(const ExpectedFormat& format) {
  format_ = format;
  state_ = Idle();
  frame_.clear();
  started_ = false;
  stray_ = 0;
  crPending_ = false;
}

void FrameReader::Feed(std::string_view bytes, int64_t nowMs, std::vector<ReadFrame>& out) {
  if (bytes.empty()) return;
  // Must run before lastByteMs_ moves on; otherwise the silence before these bytes would measure
  // as zero and a stale frame would swallow them.
  Expire(nowMs, out);
  lastByteMs_ = nowMs;
  const std::size_t n = bytes.size();
  for (std::size_t i = 0; i < n;) {
    if (state_ == State::InFrame) {
      // The bytes of a frame up to the next one that can end it go in at once.
      const std::size_t run = PlainRun(bytes.substr(i));
      // A run that would pass the limit goes byte by byte instead, so Byte finds the exact
      // overflow: with 1020 bytes held and a run of 10, four more fit and the fifth is rejected.
      if (run > 0 && frame_.size() + run <= kMaxFrameBytes) {
        frame_.append(bytes.data() + i, run);
        // Run bytes bypass EndsHere, so the CR state is kept up here; a CR LF split between two
        // Feed calls still ends the frame.
        crPending_ = bytes[i + run - 1] == '\r';
        i += run;
        continue;
      }
    }
    Byte(static_cast<uint8_t>(bytes[i++]), out);
  }
}

std::size_t FrameReader::PlainRun(std::string_view bytes) const {
  // For a CR LF ending the run stops at LF only; the CR goes into the frame and Byte removes it
  // later.
  const char end = static_cast<char>(format_.crlf ? '\n' : format_.end);
  const char start = static_cast<char>(format_.start);
  const bool startOn = format_.startOn;
  std::size_t k = 0;
  while (k < bytes.size() && bytes[k] != end && !(startOn && bytes[k] == start)) ++k;
  return k;
}

bool FrameReader::Pending() const {
  switch (state_) {
    case State::Between:
      return stray_ > 0;
    case State::InFrame:
      // A start marker alone is pending even with no bytes after it; without markers, only an
      // actual byte is.
      return started_ || !frame_.empty();
    case State::Skipping:
      return true;
  }
  return false;
}

std::optional<int64_t> FrameReader::Deadline() const {
  if (!Pending()) return std::nullopt;
  return lastByteMs_ + kTimeoutMs;
}

void FrameReader::Expire(int64_t nowMs, std::vector<ReadFrame>& out) {
  // A last byte at 5000 is still waited on at 5999 and expires at 6000. Skipping adds no report
  // here, because TooLong already went out.
  if (!Pending() || nowMs - lastByteMs_ < kTimeoutMs) return;
  if (state_ == State::InFrame) Reject(Rejection::TimedOut, frame_.size(), out);
  if (state_ == State::Between) Reject(Rejection::StrayBytes, stray_, out);
  SetFormat(format_);
}

// Changes crPending_ in CR LF mode, so it must see a byte once only. In CR CR LF the second CR
// keeps the state set and the LF still ends the frame.
bool FrameReader::EndsHere(uint8_t b) {
  if (!format_.crlf) return b == format_.end;
  const bool ends = b == '\n' && crPending_;
  crPending_ = b == '\r';
  return ends;
}

void FrameReader::BeginFrame() {
  state_ = State::InFrame;
  frame_.clear();
  started_ = true;
  crPending_ = false;
}

void FrameReader::Reject(Rejection why, std::size_t count, std::vector<ReadFrame>& out) {
  ReadFrame frame;
  frame.rejection = why;
  frame.byteCount = count;
  out.push_back(std::move(frame));
}

void FrameReader::Byte(uint8_t b, std::vector<ReadFrame>& out) {
  switch (state_) {
    case State::Between:
      // startOn needs no test: this state is entered only through Idle, when a start marker is
      // expected.
      if (b == format_.start) {
        if (stray_ > 0) Reject(Rejection::StrayBytes, stray_, out);
        stray_ = 0;
        BeginFrame();
      } else if (EndsHere(b)) {
        // The CR of a CR LF ending was counted as a stray byte.
        Reject(Rejection::NoStartMarker, format_.crlf ? stray_ - 1 : stray_, out);
        stray_ = 0;
      } else {
        ++stray_;
      }
      return;
    case State::InFrame:
      if (EndsHere(b)) {
        // EndsHere was true only because the previous byte was a CR, so the frame's last byte is
        // that CR. Until now it counted towards kMaxFrameBytes.
        if (format_.crlf) frame_.pop_back();
        Finish(out);
      } else if (format_.startOn && b == format_.start) {
        Reject(Rejection::NoEndMarker, frame_.size(), out);
        BeginFrame();
      } else if (frame_.size() == kMaxFrameBytes) {
        // The count includes the byte that did not fit, so it reads 1025. crPending_ stays as
        // EndsHere left it, so that byte may be the CR of the ending.
        Reject(Rejection::TooLong, frame_.size() + 1, out);
        frame_.clear();
        started_ = false;
        state_ = State::Skipping;
      } else {
        frame_.push_back(static_cast<char>(b));
      }
      return;
    case State::Skipping:
      if (EndsHere(b)) {
        state_ = Idle();
      } else if (format_.startOn && b == format_.start) {
        BeginFrame();
      }
      return;
  }
}

void FrameReader::Finish(std::vector<ReadFrame>& out) {
  ReadFrame frame;
  frame.byteCount = frame_.size();
  // The two arrays pair up by index and give the header's order: address, dots, attribute, two hex
  // digits each.
  const bool* const on[] = {&format_.addressOn, &format_.dotOn, &format_.attributeOn};
  std::optional<uint8_t>* const field[] = {&frame.address, &frame.dots, &frame.attribute};
  std::size_t pos = 0;
  for (int i = 0; i < 3 && frame.rejection == Rejection::None; ++i) {
    if (!*on[i]) continue;
    // With address and dots expected, "000" reads address 00, then needs 4 characters of 3 and is
    // HeaderCut. Fields read before a failure stay set.
    if (pos + 2 > frame_.size()) {
      frame.rejection = Rejection::HeaderCut;
    } else if (!(*field[i] = HexByteValue(std::string_view(frame_).substr(pos, 2)))) {
      frame.rejection = Rejection::HeaderNotHex;
    }
    pos += 2;
  }
  if (frame.rejection == Rejection::None) {
    frame.data = frame_.substr(pos);
    // Checked after the data is stored, so a frame for another address still carries its address
    // and data.
    if (frame.address && !format_.Takes(*frame.address)) frame.rejection = Rejection::OtherAddress;
  }
  out.push_back(std::move(frame));
  state_ = Idle();
  frame_.clear();
  started_ = false;
  crPending_ = false;
}

std::vector<ReadFrame> ReadAll(std::string_view bytes, const ExpectedFormat& format) {
  FrameReader reader(format);
  std::vector<ReadFrame> out;
  reader.Feed(bytes, 0, out);
  // Feed ran at time 0, so this is exactly the timeout: an unfinished frame or trailing stray
  // bytes are reported, not lost.
  reader.Expire(FrameReader::kTimeoutMs, out);
  return out;
}

}  // namespace protocol
