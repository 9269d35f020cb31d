/*
 * Keeps the lines in one buffer with the offset where each ends, and a running count of display
 * lines that decides when an append empties the list. onChange_ is called last, when the list is
 * whole again.
 */
#include "monitor/TerminalLines.h"

#include <algorithm>

TerminalLines::TerminalLines(int widthInChars) : width_(std::max(1, widthInChars)) {
  ends_.reserve(kDisplayLimit);
}

std::string_view TerminalLines::Line(std::size_t index) const {
  const std::size_t begin = index == 0 ? 0 : ends_[index - 1] + 1;
  return std::string_view(text_).substr(begin, ends_[index] - begin);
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
  // At 298 a line of two rows empties the list, at 297 it stays. The second test is for a width
  // made narrower: display_ may then be above 300, where the unsigned subtraction wraps to a huge
  // number.
  if (taken >= kDisplayLimit - display_ || display_ >= kDisplayLimit) {
    // The new line is deleted along with the rest.
    firstNumber_ += ends_.size() + 1;
    text_.clear();
    ends_.clear();
    display_ = 0;
  } else {
    text_.append(line);
    ends_.push_back(text_.size());
    text_ += '\n';
    display_ += taken;
  }
  if (onChange_) onChange_();
}

void TerminalLines::SetWidthInChars(int widthInChars) {
  widthInChars = std::max(1, widthInChars);
  if (widthInChars == width_) return;
  width_ = widthInChars;
  display_ = 0;
  for (std::size_t i = 0; i < Count(); ++i) display_ += DisplayLinesOf(Line(i).size(), width_);
  ++revision_;
}
