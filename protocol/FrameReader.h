// Reading display frames off a line, as a display on a shared line would: what it expects, what
// it takes, and for anything it does not take, why.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace protocol {

// The receiving display's settings; the defaults match the main window's, so its default frame
// is taken. The end marker is always there: a byte, or CR LF.
struct ExpectedFormat {
  bool startOn = true;
  uint8_t start = 0x02;
  bool addressOn = true;
  uint8_t address = 0x00;  // the display's own address, the first of a chain
  int chain = 1;           // displays on consecutive addresses from address on, 1-256
  bool dotOn = true;
  bool attributeOn = true;
  bool crlf = false;
  uint8_t end = 0x03;

  // Whether a display of the chain has this address.
  bool Takes(uint8_t a) const { return a >= address && a - address < chain; }
};

enum class Rejection {
  None,           // taken
  OtherAddress,   // a frame for another display on the line
  NoStartMarker,  // an end marker with no start marker before it
  NoEndMarker,    // a start marker came before the frame's end marker
  HeaderNotHex,   // an address, dot or attribute character that is not a hex digit
  HeaderCut,      // the frame ended before its header was complete
  StrayBytes,     // bytes outside any frame
  TimedOut,       // no end 1 s after the frame's last byte
  TooLong,        // longer than any frame a display takes
};

// One frame the reader ended, taken or not. A field the expected format leaves out, or one the
// reader could not read, is empty.
struct ReadFrame {
  Rejection rejection = Rejection::None;
  std::optional<uint8_t> address;
  std::optional<uint8_t> dots;
  std::optional<uint8_t> attribute;
  std::string data;           // the data bytes of a frame whose header was read
  std::size_t byteCount = 0;  // bytes between the markers, or the stray bytes' count

  bool Taken() const { return rejection == Rejection::None; }
};

// Why a frame was not taken, in plain Polish words (UTF-8); empty for a frame taken.
std::string RejectionText(const ReadFrame& frame);

class FrameReader {
 public:
  static constexpr int64_t kTimeoutMs = 1000;
  // Longer than any frame a display takes; the rest of such a frame is skipped to its end.
  static constexpr std::size_t kMaxFrameBytes = 1024;

  explicit FrameReader(const ExpectedFormat& format = {});

  const ExpectedFormat& Format() const { return format_; }
  // Starts afresh: a frame half read under the old settings is dropped.
  void SetFormat(const ExpectedFormat& format);

  // Bytes that arrived at nowMs (any steady millisecond clock); what they ended goes to out.
  void Feed(std::string_view bytes, int64_t nowMs, std::vector<ReadFrame>& out);
  // Ends a frame, or a run of stray bytes, whose last byte came kTimeoutMs or more before nowMs.
  void Expire(int64_t nowMs, std::vector<ReadFrame>& out);
  // The time at which Expire has something to end; empty while nothing is pending.
  std::optional<int64_t> Deadline() const;

 private:
  enum class State { Between, InFrame, Skipping };
  void Byte(uint8_t b, std::vector<ReadFrame>& out);
  bool EndsHere(uint8_t b);
  // How many bytes from the first can only be frame content.
  std::size_t PlainRun(std::string_view bytes) const;
  void Finish(std::vector<ReadFrame>& out);
  void BeginFrame();
  void Reject(Rejection why, std::size_t count, std::vector<ReadFrame>& out);
  State Idle() const { return format_.startOn ? State::Between : State::InFrame; }
  bool Pending() const;

  ExpectedFormat format_;
  State state_;
  std::string frame_;
  bool started_ = false;  // the start marker of the frame in progress has come
  std::size_t stray_ = 0;
  bool crPending_ = false;  // a CR that may begin a CR LF ending
  int64_t lastByteMs_ = 0;
};

// Reads a whole frame text's bytes at once: what a display makes of them.
std::vector<ReadFrame> ReadAll(std::string_view bytes, const ExpectedFormat& format = {});

}  // namespace protocol
