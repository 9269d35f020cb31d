// The ways the display is ended from outside, besides its window.
#pragma once

class QCoreApplication;

namespace display {

// Ends the loop as closing the window does, so that the own line's link is taken away
// (display/linux: signals, a crash, exit() from a library). Windows has no own line
// (display/win32).
void EndCleanlyOnSignals(QCoreApplication& app);

}  // namespace display
