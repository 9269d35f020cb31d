// What the main window's tests expect differently on each system.
#pragma once

namespace cases {

// A port name that leads nowhere here, and the words that say so.
extern const char* const kMissingPort;
extern const char* const kMissingWords;

// Whether the test's line is known to carry no break: Linux knows a pty, while Windows' driver
// sees only a COM port and holds the break as asked.
extern const bool kLineRefusesBreak;

// Rows of refusedSettingNamed: data bits, stop-bits code, flow code, and the refusal's words.
void RefusedSettingRows();

}  // namespace cases
