#pragma once

#include <string>
#include <utility>

#include "monitor/TerminalGrid.h"

// The operator's caret and selection in the terminal: the characters between an anchor and the
// caret. Both are places in numbered lines, so the selection stays on its characters while lines
// are appended, and goes when they are deleted.
class TerminalSelection {
 public:
  enum class Motion { Left, Right, Up, Down, RowStart, RowEnd, PageUp, PageDown, Start, End };

  bool HasSelection() const { return anchor_ != caret_; }
  const TerminalPlace& Caret() const { return caret_; }
  const TerminalPlace& Anchor() const { return anchor_; }
  // Ordered: first is not after second.
  std::pair<TerminalPlace, TerminalPlace> Range() const;

  // Puts the caret at a place; with extend the anchor stays, so the selection grows or shrinks.
  void MoveTo(const TerminalPlace& place, bool extend);
  void Move(Motion motion, const TerminalGrid& grid, std::size_t pageRows, bool extend);
  void Select(const TerminalPlace& anchor, const TerminalPlace& caret);
  void SelectAll(const TerminalGrid& grid) { Select(grid.Start(), grid.End()); }
  // The run of characters other than spaces around a place (for a double click).
  void SelectWord(const TerminalPlace& place, const TerminalLines& lines);
  // Forgets the selection and the caret when their lines were deleted: both go to the end.
  void Prune(const TerminalGrid& grid);

  // The selected bytes as the lines hold them, lines ended by '\n' between them; nothing where
  // a line only wraps.
  std::string Text(const TerminalLines& lines) const;
  // Columns [first, second) of a line that are selected; empty when none.
  std::pair<std::size_t, std::size_t> ColumnsOf(std::uint64_t line, std::size_t length) const;

 private:
  TerminalPlace anchor_;
  TerminalPlace caret_;
};
