// What the far end of a test's line shares on both systems (linux/PtyPair.h on Linux,
// win32/ComPair.h on Windows): the bound on its waits and what runs between them.
#pragma once

#include <functional>

namespace support {

// Runs between the short waits of a read or write on the far end, where the program's side
// needs something to move (the test's event loop); returning false gives up at once.
using Between = std::function<bool()>;

// Bounds against a hang, not measurements: on a loaded machine the bytes may take a while.
inline constexpr int kLineBoundMs = 20000;

}  // namespace support
