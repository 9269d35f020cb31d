// Rejections of one kind in a row: the first is told at once, those like it after it are summed
// up in one line, told when another frame ends, a second after the first of them at the latest,
// or at the end. Given the time (ms on a steady clock).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "protocol/FrameReader.h"

namespace display {

class RepeatLines {
 public:
  static constexpr int64_t kSumMs = 1000;

  struct Told {
    protocol::ReadFrame frame;
    std::string time;  // the time text of the last of them
    std::size_t times = 1;
  };

  // A frame ended at nowMs: what to tell of it now, in order (a sum that waited comes first).
  std::vector<Told> Ended(protocol::ReadFrame frame, const std::string& time, int64_t nowMs);
  // The sum once it is due at nowMs; at once when the format changed or the display ends.
  std::optional<Told> Due(int64_t nowMs, bool atOnce = false);
  std::optional<int64_t> DueAt() const;
  // The next rejection is told on its own, even one like the last.
  void Forget() { repeatedText_.clear(); }

 private:
  std::string repeatedText_;
  Told sum_;
  std::size_t repeats_ = 0;
  int64_t firstAt_ = 0;
};

}  // namespace display
