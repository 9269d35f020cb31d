// Waiting in Qt tests: for an event, with a bound that only a hang reaches.
#pragma once

#include <functional>

#include "tests/support/LineBounds.h"

namespace support::qt {

// Runs the events that are due; always true, so that it can go between the waits of a line's
// read or write (support::Between).
bool Pump();

// Runs the event loop until done holds; false once boundMs passed without it. The bound is
// against a hang, not a measurement.
bool WaitFor(const std::function<bool()>& done, int boundMs = kLineBoundMs);

// Runs the event loop until a timer started now with the interval ms has fired. Timers fire in
// the order they are due, so every timer due sooner has fired by then: checking afterwards
// that such a timer did nothing is an ordering, not a guess at how long it might take.
bool PastTimersDueWithin(int ms);

}  // namespace support::qt
