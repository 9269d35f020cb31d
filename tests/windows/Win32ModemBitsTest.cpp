// Win32's raw modem values: GetCommModemStatus bits and WaitCommEvent events.
#include <gtest/gtest.h>
#include <windows.h>

#include "serial/core/win32/ModemBits.h"

namespace {

using Levels = std::array<bool, serial::kModemLineCount>;

// Passes raw status and event words straight to the two conversion functions, with no port opened.
// LinesFromModemStatus turns a status word into four levels; CountsFromEvents takes the earlier
// counts, an event word and the levels before and now, and returns the new counts. Levels and
// counts keep the same line order.
struct StatusCase {
  DWORD ms;
  Levels lines;  // CTS, DSR, DCD, RI
};
class ModemStatusBits : public ::testing::TestWithParam<StatusCase> {};
TEST_P(ModemStatusBits, BitsGiveTheirLines) {
  EXPECT_EQ(serial::LinesFromModemStatus(GetParam().ms), GetParam().lines);
}
// The last case sets every bit: those that belong to no line must not disturb the four levels.
INSTANTIATE_TEST_SUITE_P(
    Cases, ModemStatusBits,
    ::testing::Values(StatusCase{0, {0, 0, 0, 0}}, StatusCase{MS_CTS_ON, {1, 0, 0, 0}},
                      StatusCase{MS_DSR_ON, {0, 1, 0, 0}}, StatusCase{MS_RLSD_ON, {0, 0, 1, 0}},
                      StatusCase{MS_RING_ON, {0, 0, 0, 1}}, StatusCase{0xFFFFFFFF, {1, 1, 1, 1}}));

struct EventCase {
  const char* name;
  DWORD events;
  Levels before, now;
  serial::ModemCounts counts;  // from {10, 20, 30, 40}
};
class ModemEvents : public ::testing::TestWithParam<EventCase> {};
TEST_P(ModemEvents, EachEventCountsOnceAPulseTwice) {
  const EventCase& c = GetParam();
  EXPECT_EQ(serial::CountsFromEvents({10, 20, 30, 40}, c.events, c.before, c.now), c.counts);
}
// The event bit decides whether a line counts, the levels by how much. In "none" CTS differs but
// has no event, so 10 stays; in "ctsUp" it has one, giving 11. In "ringPulse" the level is the
// same before and after, so the line went up and back: 40 becomes 42.
INSTANTIATE_TEST_SUITE_P(
    Cases, ModemEvents,
    ::testing::Values(
        EventCase{"none", 0, {0, 0, 0, 0}, {1, 0, 0, 0}, {10, 20, 30, 40}},
        EventCase{"ctsUp", EV_CTS, {0, 0, 0, 0}, {1, 0, 0, 0}, {11, 20, 30, 40}},
        EventCase{"ringPulse", EV_RING, {0, 0, 0, 0}, {0, 0, 0, 0}, {10, 20, 30, 42}},
        EventCase{"dsrAndDcd", EV_DSR | EV_RLSD, {0, 1, 0, 0}, {0, 0, 1, 0}, {10, 21, 31, 40}},
        // Data and error events are not modem changes.
        EventCase{"dataOnly",
                  EV_RXCHAR | EV_ERR | EV_BREAK,
                  {0, 0, 0, 0},
                  {0, 0, 0, 0},
                  {10, 20, 30, 40}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
