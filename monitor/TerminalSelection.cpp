/*
 * Works out what is selected from two places in numbered lines, the anchor and the caret. Moves by
 * row turn the caret into a row and column of the grid and back into a place, while words and text
 * are read from TerminalLines. ColumnsOf and Text start from Range, which puts the ends in order,
 * so a selection made backwards gives the same bytes.
 */
#include "monitor/TerminalSelection.h"

#include <algorithm>

std::pair<TerminalPlace, TerminalPlace> TerminalSelection::Range() const {
  return anchor_ < caret_ ? std::pair(anchor_, caret_) : std::pair(caret_, anchor_);
}

void TerminalSelection::MoveTo(const TerminalPlace& place, bool extend) {
  caret_ = place;
  if (!extend) anchor_ = place;
}

void TerminalSelection::Select(const TerminalPlace& anchor, const TerminalPlace& caret) {
  anchor_ = anchor;
  caret_ = caret;
}

void TerminalSelection::Move(Motion motion, const TerminalGrid& grid, std::size_t pageRows,
                             bool extend) {
  // Past this check there is at least one row, so lastRow cannot wrap below zero, and RowOf can
  // use the caret's line as an index.
  if (grid.Lines() == 0 || !grid.Holds(caret_.line)) return;
  TerminalPlace to = caret_;
  std::size_t column = 0;
  const std::size_t row = grid.RowOf(caret_, column);
  const std::size_t lastRow = grid.Rows() - 1;
  switch (motion) {
    case Motion::Left:
      if (to.column > 0)
        --to.column;
      else if (grid.Holds(to.line - 1))
        to = {to.line - 1, grid.LengthOf(to.line - 1)};
      break;
    case Motion::Right:
      if (to.column < grid.LengthOf(to.line))
        ++to.column;
      else if (grid.Holds(to.line + 1))
        to = {to.line + 1, 0};
      break;
    case Motion::Up:
      to = grid.PlaceAt(row == 0 ? 0 : row - 1, column);
      break;
    case Motion::Down:
      to = grid.PlaceAt(std::min(row + 1, lastRow), column);
      break;
    // Stops at the top without wrapping below zero: row 5 with a page of 20 gives row 0.
    case Motion::PageUp:
      to = grid.PlaceAt(row - std::min(row, pageRows), column);
      break;
    case Motion::PageDown:
      to = grid.PlaceAt(std::min(row + pageRows, lastRow), column);
      break;
    case Motion::RowStart:
      to = grid.PlaceAt(row, 0);
      break;
    case Motion::RowEnd:
      to = grid.PlaceAt(row, std::size_t(grid.Width()));
      break;
    case Motion::Start:
      to = grid.Start();
      break;
    case Motion::End:
      to = grid.End();
      break;
  }
  MoveTo(to, extend);
}

void TerminalSelection::SelectWord(const TerminalPlace& place, const TerminalLines& lines) {
  const std::uint64_t index = place.line - lines.FirstNumber();
  if (place.line < lines.FirstNumber() || index >= lines.Count()) return;
  const std::string_view line = lines.Line(std::size_t(index));
  // In "ab cd", column 4 selects columns 3 to 5 and column 2, just after the b, selects "ab";
  // between two spaces the selection is empty.
  std::size_t from = std::min(place.column, line.size());
  std::size_t to = from;
  // A click on the right half of a character's cell lands after it.
  if (to < line.size() && line[to] != ' ') ++to;
  while (from > 0 && line[from - 1] != ' ') --from;
  while (to < line.size() && line[to] != ' ') ++to;
  Select({place.line, from}, {place.line, to});
}

void TerminalSelection::Prune(const TerminalGrid& grid) {
  // Needs the grid after its Update, as TerminalView::Refresh does it: by the old numbers, deleted
  // lines would still seem held.
  if (grid.Holds(anchor_.line) && grid.Holds(caret_.line)) return;
  anchor_ = caret_ = grid.End();
}

std::string TerminalSelection::Text(const TerminalLines& lines) const {
  std::string text;
  const auto [first, last] = Range();
  // Kept to lines still in the list, as n becomes an index. From {5, 1} to {6, 1} over "abc" and
  // "de" the text is "bc", a line end and "d".
  for (std::uint64_t n = std::max(first.line, lines.FirstNumber());
       n <= last.line && n - lines.FirstNumber() < lines.Count(); ++n) {
    const std::string_view line = lines.Line(std::size_t(n - lines.FirstNumber()));
    const auto [from, to] = ColumnsOf(n, line.size());
    if (n != first.line) text += '\n';
    text.append(line.substr(from, to - from));
  }
  return text;
}

std::pair<std::size_t, std::size_t> TerminalSelection::ColumnsOf(std::uint64_t line,
                                                                 std::size_t length) const {
  const auto [first, last] = Range();
  if (line < first.line || line > last.line) return {0, 0};
  // Lines between the first and the last are selected whole. Columns are cut to length, so Text
  // can pass them to substr.
  const std::size_t from = line == first.line ? std::min(first.column, length) : 0;
  const std::size_t to = line == last.line ? std::min(last.column, length) : length;
  return {from, std::max(from, to)};
}
