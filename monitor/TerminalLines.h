#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "monitor/LineList.h"

// The terminal's lines. Once the lines take 300 display lines or more after an append, all of
// them are deleted, so the list stays small however long the program runs. Display lines are
// counted as a fixed-pitch view that wraps at any character shows them.
class TerminalLines final : public LineList {
 public:
  static constexpr std::size_t kDisplayLimit = 300;
  // Columns at the window's designed size: a dump line (67) and any header fit on one line.
  static constexpr int kDesignedWidthInChars = 78;

  explicit TerminalLines(int widthInChars = kDesignedWidthInChars);

  void Add(std::string_view line) override;
  // Called after every append, so that a view can draw without looking for changes on a timer.
  void SetOnChange(std::function<void()> onChange) { onChange_ = std::move(onChange); }

  // Only re-counts: the rule runs on appends, so a resize alone never empties the list.
  void SetWidthInChars(int widthInChars);
  int WidthInChars() const { return width_; }

  std::size_t Count() const { return ends_.size(); }
  std::string_view Line(std::size_t index) const;
  // All lines, each ended by '\n', as one block of bytes.
  std::string_view Text() const { return text_; }
  std::size_t DisplayLines() const { return display_; }
  // Changes with every append or deletion; lets a view skip refreshes when nothing happened.
  std::uint64_t Revision() const { return revision_; }
  // Lines are numbered from 0 in the order they are appended, deleted ones included, so a
  // number never names two lines: Line(i) is line number FirstNumber() + i.
  std::uint64_t FirstNumber() const { return firstNumber_; }

  static std::size_t DisplayLinesOf(std::size_t length, int widthInChars);

 private:
  // One buffer for all lines, kept through deletions, so appending does not allocate in the
  // steady state.
  std::string text_;
  std::vector<std::size_t> ends_;
  std::size_t display_ = 0;
  int width_;
  std::uint64_t revision_ = 0;
  std::uint64_t firstNumber_ = 0;
  std::function<void()> onChange_;
};
