// The frame log's lines and the printed lines: each frame with its fields, and why one was not
// taken. Bounded, so a line that never stops costs no more memory than a quiet one.
#pragma once

#include <cstddef>
#include <deque>
#include <string>

#include "display/Face.h"
#include "protocol/FrameReader.h"

namespace display {

// The standard-output line for a frame: its fields and the digits as drawn, or why it was not
// taken.
std::string PrintLine(const protocol::ReadFrame& frame, const Face& face);

// The data bytes as the log shows them: characters as they stand, control bytes as "$xy" escapes.
std::string DataText(const std::string& bytes);

// The log's lines for a frame (UTF-8): time, fields, and the reason or the face's notes.
std::deque<std::string> LogLines(const std::string& time, const protocol::ReadFrame& frame,
                                 const Face& face);

class FrameLog {
 public:
  static constexpr std::size_t kMaxLines = 500;

  void Add(std::deque<std::string> lines);
  const std::deque<std::string>& Lines() const { return lines_; }
  // Raised by every Add: the view compares it to what it last showed.
  std::size_t Version() const { return version_; }

 private:
  std::deque<std::string> lines_;
  std::size_t version_ = 0;
};

}  // namespace display
