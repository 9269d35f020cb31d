// Waiting in Qt tests: for an event, with a bound that only a hang reaches.
#pragma once

#include <functional>

#include "tests/support/PtyPair.h"

namespace support::qt {

// Runs the events that are due; always true, so that it can go between the waits of a line's
// read or write (support::Between).
bool Pump();

// Runs the event loop until done holds; false once boundMs passed without it. The bound is
// against a hang, not a measurement.
bool WaitFor(const std::function<bool()>& done, int boundMs = kLineBoundMs);

}  // namespace support::qt
