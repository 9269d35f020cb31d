#include "TerminalLines.h"

#include <algorithm>

TerminalLines::TerminalLines(int widthInChars) : width_(std::max(1, widthInChars)) {
  slots_.reserve(kDisplayLimit);
}

std::size_t TerminalLines::DisplayLinesOf(std::size_t length, int widthInChars) {
  // A view narrower than one character still shows one character a line.
  const auto width = static_cast<std::size_t>(std::max(1, widthInChars));
  if (length <= width) return 1;
  return (length + width - 1) / width;
}

void TerminalLines::Add(std::string_view line) {
  ++revision_;
  const std::size_t taken = DisplayLinesOf(line.size(), width_);
  if (taken >= kDisplayLimit - display_ || display_ >= kDisplayLimit) {
    // The new line is deleted along with the rest.
    count_ = 0;
    display_ = 0;
    return;
  }
  if (count_ < slots_.size()) {
    slots_[count_].assign(line);
  } else {
    slots_.emplace_back(line);
  }
  ++count_;
  display_ += taken;
}

void TerminalLines::SetWidthInChars(int widthInChars) {
  widthInChars = std::max(1, widthInChars);
  if (widthInChars == width_) return;
  width_ = widthInChars;
  display_ = 0;
  for (std::size_t i = 0; i < count_; ++i) display_ += DisplayLinesOf(slots_[i].size(), width_);
  ++revision_;
}
