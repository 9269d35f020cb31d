/*
 * Decides which ended frames are told now and which are only counted. A rejection whose text
 * equals the last one told overwrites the waiting sum, which Due hands out once, resetting the
 * count.
 */
#include "display/RepeatLines.h"

#include <utility>

namespace display {

std::vector<RepeatLines::Told> RepeatLines::Ended(protocol::ReadFrame frame,
                                                  const std::string& time, int64_t nowMs) {
  std::vector<Told> out;
  std::string text = frame.Taken() ? std::string() : protocol::RejectionText(frame);
  if (!frame.Taken() && text == repeatedText_) {
    // Only the first repeat sets the time, so a steady run cannot delay the sum: first at 5000,
    // due at 6000.
    if (!repeats_++) firstAt_ = nowMs;
    sum_.frame = std::move(frame);
    sum_.time = time;
    return out;
  }
  if (std::optional<Told> sum = Due(nowMs, true)) out.push_back(std::move(*sum));
  repeatedText_ = std::move(text);
  out.push_back({std::move(frame), time, 1});
  return out;
}

std::optional<RepeatLines::Told> RepeatLines::Due(int64_t nowMs, bool atOnce) {
  if (!repeats_ || (!atOnce && nowMs < firstAt_ + kSumMs)) return std::nullopt;
  sum_.times = std::exchange(repeats_, 0);
  return std::move(sum_);
}

std::optional<int64_t> RepeatLines::DueAt() const {
  if (!repeats_) return std::nullopt;
  return firstAt_ + kSumMs;
}

}  // namespace display
