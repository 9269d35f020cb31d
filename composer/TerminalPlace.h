// Where the terminal window opens, in screen pixels, frames included.
#pragma once

struct ScreenBox {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
};

struct ScreenPoint {
  int x = 0;
  int y = 0;
  bool operator==(const ScreenPoint&) const = default;
};

// The terminal's designed left edge.
inline constexpr int kTerminalLeft = 111;

// Its frame's top just below the main window's frame, so that the status line and the control
// lines stay in sight; moved up, and on a narrow screen left, only as far as the screen's
// available area needs, never past its top-left corner.
ScreenPoint TerminalPlace(const ScreenBox& mainFrame, int terminalWidth, int terminalHeight,
                          const ScreenBox& available);
