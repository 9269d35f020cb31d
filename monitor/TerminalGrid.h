#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "monitor/TerminalLines.h"

// A place between two characters of a terminal line: column 0 is before the first, the line's
// length after the last. Lines are named by their number, so a place keeps its meaning while
// lines are appended, and is gone once its line is deleted.
struct TerminalPlace {
  std::uint64_t line = 0;
  std::size_t column = 0;

  friend auto operator<=>(const TerminalPlace&, const TerminalPlace&) = default;
};

// The terminal's lines as a fixed-pitch grid that wraps at any character, one byte a column:
// which part of which line each display row holds, counted exactly as the line list counts
// its display lines.
class TerminalGrid {
 public:
  struct Row {
    std::size_t index = 0;  // of the line in the list
    std::size_t from = 0;   // first column of the line on this row
    std::size_t length = 0;
  };

  // Takes the list's lines and width as they are now.
  void Update(const TerminalLines& lines);

  std::size_t Rows() const { return rows_; }
  int Width() const { return width_; }
  std::uint64_t FirstNumber() const { return firstNumber_; }
  std::size_t Lines() const { return firstRow_.size(); }
  bool Holds(std::uint64_t line) const {
    return line >= firstNumber_ && line - firstNumber_ < firstRow_.size();
  }

  // row < Rows().
  Row RowAt(std::size_t row) const;
  // The display row where a held line begins.
  std::size_t FirstRowOf(std::uint64_t line) const;

  // The place a cell stands for: a column past a row's end is the row's end; rows past the last
  // give the end of the last line. Needs at least one line.
  TerminalPlace PlaceAt(std::size_t row, std::size_t column) const;
  // Row and column where a held place is drawn. A place on a wrap is the start of the next row,
  // except the end of a line, which stays on its last row.
  std::size_t RowOf(const TerminalPlace& place, std::size_t& column) const;

  // Of a held line.
  std::size_t LengthOf(std::uint64_t line) const {
    return lengths_[std::size_t(line - firstNumber_)];
  }

  // Before the first character and after the last; both the start when no line is held.
  TerminalPlace Start() const { return {firstNumber_, 0}; }
  TerminalPlace End() const;

 private:
  std::vector<std::size_t> firstRow_;  // per line, its first display row
  std::size_t rows_ = 0;
  std::uint64_t firstNumber_ = 0;
  int width_ = 1;
  std::vector<std::size_t> lengths_;
};
