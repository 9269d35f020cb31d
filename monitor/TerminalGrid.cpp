/*
 * Turns display rows into parts of lines and back, using each line's first row and length as
 * Update last took them from the list. Update must run again after lines are added, deleted or
 * wrapped anew, or the answers are for the old list.
 */
#include "monitor/TerminalGrid.h"

#include <algorithm>

void TerminalGrid::Update(const TerminalLines& lines) {
  width_ = lines.WidthInChars();
  firstNumber_ = lines.FirstNumber();
  firstRow_.resize(lines.Count());
  lengths_.resize(lines.Count());
  rows_ = 0;
  for (std::size_t i = 0; i < lines.Count(); ++i) {
    // A running sum: at width 78, lengths 67, 100 and 0 start at rows 0, 1 and 3, and rows_ ends
    // at 4, as an empty line still takes a row.
    firstRow_[i] = rows_;
    lengths_[i] = lines.Line(i).size();
    rows_ += TerminalLines::DisplayLinesOf(lengths_[i], width_);
  }
}

TerminalGrid::Row TerminalGrid::RowAt(std::size_t row) const {
  // The line before the first one that starts after row holds it: with those lengths row 2 is
  // index 1 from column 78, 22 long.
  const auto after = std::upper_bound(firstRow_.begin(), firstRow_.end(), row);
  const auto index = std::size_t(after - firstRow_.begin()) - 1;
  const std::size_t from = (row - firstRow_[index]) * std::size_t(width_);
  return {index, from, std::min(std::size_t(width_), lengths_[index] - from)};
}

std::size_t TerminalGrid::FirstRowOf(std::uint64_t line) const {
  return firstRow_[std::size_t(line - firstNumber_)];
}

TerminalPlace TerminalGrid::PlaceAt(std::size_t row, std::size_t column) const {
  if (row >= rows_) return End();
  const Row r = RowAt(row);
  return {firstNumber_ + r.index, r.from + std::min(column, r.length)};
}

std::size_t TerminalGrid::RowOf(const TerminalPlace& place, std::size_t& column) const {
  const auto index = std::size_t(place.line - firstNumber_);
  const std::size_t length = lengths_[index];
  const auto width = std::size_t(width_);
  std::size_t within = std::min(place.column, length) / width;
  // At width 78, column 78 of a 100-byte line is column 0 of its second row, but in a 78-byte line
  // it is the end and stays on the first row.
  if (within > 0 && within * width == std::min(place.column, length) && place.column >= length)
    --within;
  column = std::min(place.column, length) - within * width;
  return firstRow_[index] + within;
}

TerminalPlace TerminalGrid::End() const {
  if (lengths_.empty()) return Start();
  return {firstNumber_ + lengths_.size() - 1, lengths_.back()};
}
