// The modem-line rule every back end shares: changes between two looks, from counts or levels.
#include <gtest/gtest.h>

#include "serial/core/LineCodes.h"
#include "serial/core/ModemLines.h"

namespace {

using serial::ModemCounts;
using serial::ModemStatus;
using Levels = std::array<bool, serial::kModemLineCount>;

struct BetweenCase {
  const char* name;
  Levels before, now;
  bool beforeKnown;
  bool withCounts;
  ModemCounts countsBefore, countsNow;
  std::array<uint32_t, serial::kModemLineCount> changes;
};

class ModemBetween : public ::testing::TestWithParam<BetweenCase> {};

TEST_P(ModemBetween, CountsEveryChangeAndPulse) {
  const BetweenCase& c = GetParam();
  ModemStatus before;
  before.known = c.beforeKnown;
  before.on = c.before;
  const ModemStatus s = serial::StatusBetween(before, c.withCounts ? &c.countsBefore : nullptr,
                                              c.now, c.withCounts ? &c.countsNow : nullptr);
  EXPECT_TRUE(s.known);
  EXPECT_EQ(s.on, c.now);
  EXPECT_EQ(s.changes, c.changes);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ModemBetween,
    ::testing::Values(
        BetweenCase{"quiet",
                    {1, 1, 0, 0},
                    {1, 1, 0, 0},
                    true,
                    true,
                    {3, 1, 0, 0},
                    {3, 1, 0, 0},
                    {0, 0, 0, 0}},
        BetweenCase{"ctsDropped",
                    {1, 1, 0, 0},
                    {0, 1, 0, 0},
                    true,
                    true,
                    {3, 1, 0, 0},
                    {4, 1, 0, 0},
                    {1, 0, 0, 0}},
        // A ring that came and went between two looks: level as before, counted twice.
        BetweenCase{"ringPulse",
                    {0, 0, 0, 0},
                    {0, 0, 0, 0},
                    true,
                    true,
                    {0, 0, 0, 7},
                    {0, 0, 0, 9},
                    {0, 0, 0, 2}},
        BetweenCase{"chatter",
                    {1, 0, 0, 0},
                    {0, 0, 0, 0},
                    true,
                    true,
                    {0, 0, 0, 0},
                    {41, 0, 0, 0},
                    {41, 0, 0, 0}},
        // A driver without counts still shows a level that moved.
        BetweenCase{"noCounts", {0, 0, 1, 0}, {0, 1, 0, 0}, true, false, {}, {}, {0, 1, 1, 0}},
        // Counts that missed a level change still give one.
        BetweenCase{"countsMissed",
                    {0, 0, 0, 0},
                    {1, 0, 0, 0},
                    true,
                    true,
                    {5, 0, 0, 0},
                    {5, 0, 0, 0},
                    {1, 0, 0, 0}},
        // The first look after the open: the levels are news, not changes.
        BetweenCase{"firstLook", {0, 0, 0, 0}, {1, 1, 1, 0}, false, false, {}, {}, {0, 0, 0, 0}},
        // Counters that went back (a driver reset them) give no change from counting.
        BetweenCase{"countsBack",
                    {1, 0, 0, 0},
                    {1, 0, 0, 0},
                    true,
                    true,
                    {9, 0, 0, 0},
                    {2, 0, 0, 0},
                    {0, 0, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FlowHandshakes, TakeTheirControlLine) {
  EXPECT_TRUE(serial::Flow::kRtsCts.RtsHandshake());
  EXPECT_FALSE(serial::Flow::kRtsCts.DtrHandshake());
  EXPECT_TRUE(serial::Flow::kDsrDtr.DtrHandshake());
  EXPECT_FALSE(serial::Flow::kDsrDtr.RtsHandshake());
  EXPECT_FALSE(serial::Flow::kXonXoff.RtsHandshake());
  EXPECT_FALSE(serial::Flow::kNone.DtrHandshake());
  // RTS control "enable" (0x1000) or "toggle" (0x3000) is not the handshake.
  EXPECT_FALSE(serial::Flow(0x1000).RtsHandshake());
  EXPECT_FALSE(serial::Flow(0x3000).RtsHandshake());
}

}  // namespace
