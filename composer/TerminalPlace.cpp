#include "composer/TerminalPlace.h"

#include <algorithm>

namespace {

// start, pulled back so that [start, start + length) ends within [low, low + room), yet never
// before low.
int Fitted(int start, int length, int low, int room) {
  return std::max(low, std::min(start, low + room - length));
}

}  // namespace

ScreenPoint TerminalPlace(const ScreenBox& mainFrame, int terminalWidth, int terminalHeight,
                          const ScreenBox& available) {
  return {
      Fitted(kTerminalLeft, terminalWidth, available.left, available.width),
      Fitted(mainFrame.top + mainFrame.height, terminalHeight, available.top, available.height)};
}
