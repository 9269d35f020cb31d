// The frame log's lines and the printed lines: each frame with its fields, and why one was not
// taken. Bounded, so a line that never stops costs no more memory than a quiet one.
#pragma once

#include <cstddef>
#include <deque>
#include <string>

#include "display/Face.h"
#include "protocol/FrameReader.h"

namespace display {

// The standard-output line for a frame: its fields and the digits as drawn, and how they are lit
// when not steadily; or why it was not taken, and for how many frames in a row when more than one.
std::string PrintLine(const protocol::ReadFrame& frame, const Face& face, std::size_t times = 1);

// The data bytes (code page 1250) as the log shows them (UTF-8): characters as they stand,
// control bytes as "$xy" escapes.
std::string DataText(const std::string& bytes);

// The log's lines for a frame (UTF-8): time, fields, and the reason (with the count of a
// rejection repeated) or the face's notes.
std::deque<std::string> LogLines(const std::string& time, const protocol::ReadFrame& frame,
                                 const Face& face, std::size_t times = 1);

// The frames last ended, kept as read: their lines are written only when the log is shown, so
// a flood of frames costs no text at all.
class FrameLog {
 public:
  static constexpr std::size_t kMaxLines = 500;

  // times: how many rejections in a row the entry stands for.
  void Add(const std::string& time, protocol::ReadFrame frame, std::size_t times = 1);
  // The last kMaxLines lines of the frames kept, oldest first.
  std::deque<std::string> Lines() const;
  // Raised by every Add: the view compares it to what it last showed.
  std::size_t Version() const { return version_; }

 private:
  struct Entry {
    std::string time;
    protocol::ReadFrame frame;
    std::size_t times;
  };
  // A frame gives at least one line, so this many frames always fill the lines shown.
  std::deque<Entry> entries_;
  std::size_t version_ = 0;
};

}  // namespace display
