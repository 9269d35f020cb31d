// The link's rules over the simulated line: cluster rule, settings effects, send rules,
// saved settings through the component.
#include <gtest/gtest.h>

#include <algorithm>

#include "FakeLine.h"
#include "serial/core/LinkRules.h"
#include "serial/core/PortName.h"
#include "serial/core/SerialPort.h"
#include "tests/support/MemoryStore.h"

namespace {

struct Got {
  uint64_t at;
  std::string bytes;
  int32_t errorState;
};

class PortRules : public ::testing::Test {
 protected:
  fake::SimTime time;
  std::map<std::string, fake::Line> lines{{"COM2", {}}, {"COM3", {}}, {"com2", {}}};
  fake::SimClock clock{time};
  support::PumpedHandOff handOff;
  support::MemoryStore store;
  std::vector<Got> got;
  std::unique_ptr<TSerialPort> port;

  void SetUp() override {
    // Set before any worker runs: the simulated device reads it on the worker thread.
    time.guiBusy = [this] { return !handOff.Idle(); };
    Make();
  }

  void Make() {
    port = std::make_unique<TSerialPort>(std::make_unique<fake::SimFactory>(time, lines), clock,
                                         handOff, store);
    port->OnRxClusterEvent = [this](TSerialPort* p) {
      uint64_t at = Now();
      int32_t e = p->NextClusterErrorState();
      got.push_back({at, p->TakeNextCluster(), e});
    };
  }

  // The worker reads the horizon under the time lock, so moving it does too.
  void SetHorizon(uint64_t ms) {
    std::lock_guard lk(time.mu);
    time.horizon = ms;
  }

  // Lets simulated time run on for ms from where it stands.
  void RunFor(uint64_t ms) {
    std::lock_guard lk(time.mu);
    time.horizon = time.now + ms;
  }

  uint64_t Now() {
    std::lock_guard lk(time.mu);
    return time.now;
  }
  fake::Line& Line(const std::string& name = "COM2") { return lines.at(name); }
  template <class F>
  auto Locked(F f) {
    std::lock_guard lk(time.mu);
    return f();
  }

  // Lets the simulation run to its horizon, handing clusters over on the way. The worker is
  // done with all that was due once it waits twice with time standing and nothing to hand over.
  void RunToHorizon() {
    const uint64_t from = Locked([&] { return time.standing; });
    ASSERT_TRUE(handOff.PumpUntil([&] {
      return Locked([&] { return time.now >= time.horizon && time.standing >= from + 2; });
    }));
    ASSERT_TRUE(handOff.PumpPostedSoFar());
  }
};

// ---- the cluster rule ----

struct ClusterCase {
  const char* name;
  uint32_t base;
  std::vector<fake::Arrival> arrivals;
  uint16_t clusterSize;
  uint32_t rtoChar;
  std::vector<Got> expected;
};

class ClusterRule : public PortRules, public ::testing::WithParamInterface<ClusterCase> {};

TEST_P(ClusterRule, ClosesClustersWhenTheRuleSays) {
  const ClusterCase& c = GetParam();
  time.base = c.base;
  SetHorizon(3000);
  Line().arrivals = c.arrivals;
  port->SetClusterSize(c.clusterSize);
  port->SetRTOCharDelayTime(c.rtoChar);
  port->SetActive(true);
  ASSERT_TRUE(port->Active());
  RunToHorizon();
  ASSERT_EQ(got.size(), c.expected.size());
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].at, c.expected[i].at) << "cluster " << i;
    EXPECT_EQ(got[i].bytes, c.expected[i].bytes) << "cluster " << i;
    EXPECT_EQ(got[i].errorState, c.expected[i].errorState) << "cluster " << i;
  }
}

// Checks on a quiet line come every 75 ms from the opening at 0, so a byte arriving at 750
// finds the reference time at 675, the last check that saw nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, ClusterRule,
    ::testing::Values(
        // 1 * 1100 / 1000 + 250 = 251.1 ms: first due at 252 ms after the reference.
        ClusterCase{"QuietLine", 0, {{750, "A"}}, 3072, 1100, {{675 + 252, "A", 0}}},
        // 2 * 1000 / 1000 + 250 = 252.0 exactly: 252 is not more, 253 is.
        ClusterCase{"StrictComparison", 0, {{750, "AB"}}, 3072, 1000, {{675 + 253, "AB", 0}}},
        ClusterCase{
            "TickWrapsAround", 0xFFFFFFFFu - 700, {{750, "A"}}, 3072, 1100, {{675 + 252, "A", 0}}},
        ClusterCase{"ClusterSizeZeroTakesEachCheck",
                    0,
                    {{750, "A"}, {760, "B"}},
                    0,
                    1100,
                    {{750, "A", 0}, {760, "B", 0}}},
        ClusterCase{"ClusterSizeTakesAllWaiting",
                    0,
                    {{750, "AB"}, {760, "CDE"}},
                    3,
                    1100,
                    {{760, "ABCDE", 0}}},
        ClusterCase{"ErrorCutsAtOnceWithWholeFlags",
                    0,
                    {{750, "AB", 0x0104}, {800, "C"}},
                    3072,
                    1100,
                    {{750, "AB", 0x0104}, {750 + 252, "C", 0}}},
        ClusterCase{"ErrorWithNothingWaitingMakesNoCluster",
                    0,
                    {{750, "", serial::kErrFrame}, {900, "D"}},
                    3072,
                    1100,
                    {{825 + 252, "D", 0}}},
        ClusterCase{"LongStreamStaysOneClusterUntilQuiet",
                    0,
                    {{750, "A"}, {800, "B"}, {850, "C"}, {900, "D"}},
                    3072,
                    1100,
                    // each check before 252 + 4.4 ms of quiet keeps the bytes waiting
                    {{675 + 255, "ABCD", 0}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PortRules, ReadRequestTakesWaitingBytesAtTheNextCheckAndIsReset) {
  SetHorizon(2000);
  Line().arrivals = {{750, "XY"}};
  port->SetReadRequest(true);
  port->SetActive(true);
  RunToHorizon();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].at, 750u);
  EXPECT_EQ(got[0].bytes, "XY");
  EXPECT_FALSE(port->ReadRequest());
}

TEST_F(PortRules, BytesKeepEveryValueAndNullsGoOnlyWhenStripped) {
  SetHorizon(1000);
  std::string bytes("a\0b\xFF\0", 5);
  Line().arrivals = {{100, bytes}, {1500, bytes}};
  port->SetActive(true);
  ASSERT_TRUE(handOff.PumpUntil([&] { return got.size() == 1; }));
  port->SetStripNullChars(true);
  SetHorizon(3000);
  RunToHorizon();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].bytes, bytes);
  EXPECT_EQ(got[1].bytes, std::string("ab\xFF"));
}

TEST_F(PortRules, QueueIsFifoAndEmptyQueueAnswersMinusOne) {
  port->OnRxClusterEvent = nullptr;
  SetHorizon(3000);
  Line().arrivals = {{100, "first"}, {1000, std::string("\0\0", 2)}};
  port->SetActive(true);
  RunToHorizon();
  EXPECT_EQ(port->NextClusterSize(), 5);
  EXPECT_EQ(port->NextClusterErrorState(), 0);
  EXPECT_EQ(port->TakeNextCluster(), "first");
  EXPECT_EQ(port->NextClusterSize(), 2);
  EXPECT_EQ(port->TakeNextCluster(), std::string("\0\0", 2));
  EXPECT_EQ(port->NextClusterSize(), -1);
  EXPECT_EQ(port->NextClusterErrorState(), -1);
  EXPECT_EQ(port->TakeNextCluster(), "");
}

TEST_F(PortRules, DeviceGoneHandsOverWhatCameAndCloses) {
  SetHorizon(3000);
  Line().arrivals = {{750, "AB"}, {760, "", 0, true}};
  port->SetActive(true);
  ASSERT_TRUE(handOff.PumpUntil([&] { return !port->Active(); }));
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].bytes, "AB");
  EXPECT_FALSE(Line().open);
}

// ---- waits at a line's pace ----

// A line's pace: bursts every periodMs, in groups whose quiet gaps grow by 1 ms from one group to
// the next, so that over the groups the first burst meets every phase of the checks of a quiet
// line; the cases with a short quiet-line time put that deadline among the bursts as well.
struct PaceCase {
  const char* name;
  uint64_t periodMs;
  size_t perBurst;
  uint16_t clusterSize;
  uint32_t rtoChar;
  uint16_t rtoExtra;
};

class AtALinesPace : public PortRules, public ::testing::WithParamInterface<PaceCase> {};

TEST_P(AtALinesPace, EachBurstTakesAFewWaitsAtEveryPhase) {
  const PaceCase& c = GetParam();
  constexpr int kGroups = 75;  // the line checks' interval, in ms
  constexpr int kBurstsPerGroup = 12;
  // The longest quiet-line time a cluster can wait for, and a check beyond it.
  const uint64_t quiet = serial::QuietLineDueAfterMs(c.clusterSize, c.rtoChar, c.rtoExtra) + 76;
  std::vector<fake::Arrival> arrivals;
  std::vector<uint64_t> gapBefore;  // 0 inside a group
  uint64_t at = 500;
  size_t sent = 0;
  for (int g = 0; g < kGroups; ++g) {
    for (int b = 0; b < kBurstsPerGroup; ++b) {
      std::string bytes(c.perBurst, '\0');
      for (char& ch : bytes) ch = char('a' + sent++ % 26);
      arrivals.push_back({at, bytes});
      gapBefore.push_back(b == 0 ? quiet + uint64_t(g) : 0);
      at += b + 1 < kBurstsPerGroup ? c.periodMs : quiet + uint64_t(g) + 1;
    }
  }
  gapBefore[0] = 500;
  Line().arrivals = arrivals;
  SetHorizon(at + quiet);
  port->SetClusterSize(c.clusterSize);
  port->SetRTOCharDelayTime(c.rtoChar);
  port->SetRTOExtraDelayTime(c.rtoExtra);
  port->SetActive(true);
  RunToHorizon();

  std::string received;
  for (const Got& g : got) received += g.bytes;
  EXPECT_EQ(received.size(), sent);
  const std::vector<int> waits = Locked([&] { return Line().waitsForArrival; });
  ASSERT_GE(waits.size(), arrivals.size());
  // A wait for the burst itself, one for the hand-over of a cluster closed meanwhile and one for
  // its quiet-line time; across a gap, a check every interval on top. The worst burst is told.
  size_t worst = 0;
  int worstOver = INT32_MIN;
  for (size_t i = 1; i < arrivals.size(); ++i) {
    const int bound = gapBefore[i] == 0 ? 3 : int(gapBefore[i] / 75) + 4;
    if (waits[i] - bound > worstOver) {
      worstOver = waits[i] - bound;
      worst = i;
    }
  }
  EXPECT_LE(worstOver, 0) << waits[worst] << " waits for burst " << worst << " at "
                          << arrivals[worst].at << " ms, "
                          << (gapBefore[worst] ? "after a gap" : "inside a group");
}

INSTANTIATE_TEST_SUITE_P(Paces, AtALinesPace,
                         ::testing::Values(
                             // 921,600 baud's pace with the defaults: clusters close by their size.
                             PaceCase{"Bursts10msDefaults", 10, 922, 3072, 1100, 250},
                             PaceCase{"Bursts1msDefaults", 1, 92, 3072, 1100, 250},
                             PaceCase{"Bursts25msDefaults", 25, 2304, 3072, 1100, 250},
                             // 115,200 baud's pace with its own character time.
                             PaceCase{"Bursts10msAt115200", 10, 115, 3072, 95, 250},
                             // Each burst its own cluster, its quiet-line time shorter than the
                             // period, about it and longer: the deadlines land among the bursts.
                             PaceCase{"QuietTimeShorterThanThePeriod", 25, 20, 3072, 95, 19},
                             PaceCase{"QuietTimeAboutThePeriod", 25, 20, 3072, 95, 23},
                             PaceCase{"QuietTimeLongerThanThePeriod", 25, 20, 3072, 95, 27},
                             // No extra time: the quiet-line time is the bytes' own.
                             PaceCase{"NoExtraTime", 10, 115, 3072, 95, 0},
                             // Clusters of one burst and a half.
                             PaceCase{"SmallClusters", 10, 922, 1400, 43, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- settings and their effects ----

TEST_F(PortRules, OpeningAppliesLineAndRaisesDtrRts) {
  port->SetDTRState(false);
  port->SetRTSState(false);
  port->SetBaudRate(19200);
  port->SetActive(true);
  ASSERT_TRUE(port->Active());
  Locked([&] {
    ASSERT_EQ(Line().applied.size(), 1u);
    EXPECT_EQ(Line().applied[0].baudRate, 19200u);
    EXPECT_EQ(Line().applied[0].xonLimit, 1351u);
    EXPECT_TRUE(Line().dtr);
    EXPECT_TRUE(Line().rts);
  });
  EXPECT_TRUE(port->DTRState());
  EXPECT_TRUE(port->RTSState());
}

TEST_F(PortRules, FailedOpenLeavesActiveFalseAndSendsNothing) {
  port->SetCommPort("COM9");
  port->SetActive(true);
  EXPECT_FALSE(port->Active());
  port->Send("x");
  EXPECT_FALSE(port->SendInProgress());
  port->SetCommPort("COM2");
  port->SetActive(true);  // trying again works
  EXPECT_TRUE(port->Active());
}

TEST_F(PortRules, LineSettingsApplyAtOnceOnlyWhenChanged) {
  port->SetActive(true);
  port->SetDataBits(8);  // unchanged
  port->SetParityType(serial::Parity::kNone);
  Locked([&] { EXPECT_EQ(Line().applied.size(), 1u); });
  port->SetDataBits(7);
  port->SetParityType(serial::Parity::kMark);
  port->SetFlowControl(serial::Flow::kXonXoff);
  port->SetXONChar('\x05');
  Locked([&] {
    ASSERT_EQ(Line().applied.size(), 5u);
    const serial::LineSettings& l = Line().applied.back();
    EXPECT_EQ(l.dataBits, 7);
    EXPECT_EQ(l.parityType, serial::Parity::kMark);
    EXPECT_EQ(l.flowControl, serial::Flow::kXonXoff);
    EXPECT_EQ(l.xonChar, '\x05');
    EXPECT_EQ(Line().opens, 1);
  });
  port->SetClusterSize(10);  // used by the worker, not a line setting
  port->SetRTOExtraDelayTime(5);
  Locked([&] { EXPECT_EQ(Line().applied.size(), 5u); });
}

TEST_F(PortRules, RefusedSettingKeepsLineAndProperty) {
  Line().refuses = [](const serial::LineSettings& s) { return s.dataBits == 4; };
  port->SetActive(true);
  port->SetDataBits(4);
  EXPECT_EQ(port->DataBits(), 4);
  EXPECT_TRUE(port->Active());
  Locked([&] {
    EXPECT_EQ(Line().refusals, 1);
    EXPECT_EQ(Line().applied.back().dataBits, 8);
  });
}

TEST_F(PortRules, CommPortChangeReopensComparedExactly) {
  port->SetActive(true);
  port->SetCommPort("COM2");
  Locked([&] { EXPECT_EQ(Line().opens, 1); });
  port->SetCommPort("com2");
  EXPECT_TRUE(port->Active());
  Locked([&] {
    EXPECT_FALSE(Line("COM2").open);
    EXPECT_TRUE(Line("com2").open);
  });
  port->SetActive(false);
  port->SetCommPort("COM3");  // closed: only stored
  Locked([&] { EXPECT_EQ(Line("COM3").opens, 0); });
}

TEST_F(PortRules, LimitsAreCappedWhenSetNotWhenLoaded) {
  port->SetXONLimDiv(150);
  EXPECT_EQ(port->XONLimDiv(), 100);
  store.values["XOFFLimDiv"] = {serial::StoredValue::kText, "150"};
  port->LoadSettings("Software\\Tovik", "Tovik");
  EXPECT_EQ(port->XOFFLimDiv(), 150);
  port->SetActive(true);
  Locked([&] { EXPECT_EQ(Line().applied.back().xoffLimit, 6144u); });
}

struct XtoCase {
  uint32_t baud, charTime;
};
class XtoAuto : public PortRules, public ::testing::WithParamInterface<XtoCase> {};

TEST_P(XtoAuto, BaudChangeDerivesBothCharTimes) {
  port->SetBaudRate(GetParam().baud);
  EXPECT_EQ(port->RTOCharDelayTime(), GetParam().charTime);
  EXPECT_EQ(port->WTOCharDelayTime(), GetParam().charTime);
}
INSTANTIATE_TEST_SUITE_P(Table, XtoAuto,
                         ::testing::Values(XtoCase{109, 1100}, XtoCase{110, 100000},
                                           XtoCase{19200, 570}, XtoCase{115000, 190},
                                           XtoCase{115200, 95}, XtoCase{4000000, 43}));

TEST_F(PortRules, XtoAutoOnlyOnChangeOrSwitchingOn) {
  port->SetXTOAuto(false);
  port->SetBaudRate(300);
  EXPECT_EQ(port->RTOCharDelayTime(), 1100u);
  port->SetXTOAuto(true);
  EXPECT_EQ(port->RTOCharDelayTime(), 37000u);
  port->SetRTOCharDelayTime(5);
  port->SetBaudRate(300);  // unchanged: nothing
  EXPECT_EQ(port->RTOCharDelayTime(), 5u);
  store.values["BaudRate"] = {serial::StoredValue::kText, "110"};
  store.values["RTOCharDelayTime"] = {serial::StoredValue::kText, "7"};
  port->LoadSettings("Software\\Tovik", "Tovik");
  EXPECT_EQ(port->RTOCharDelayTime(), 7u);
}

// ---- send ----

TEST_F(PortRules, SendWritesExactBytesAndDropsWhileBusy) {
  SetHorizon(0);
  Line().usPerByte = 1000;  // 1 ms a byte
  port->SetActive(true);
  port->Send("");
  EXPECT_FALSE(port->SendInProgress());
  std::string frame("\x02\0\xFFxyz", 6);
  port->Send(frame);
  EXPECT_TRUE(port->SendInProgress());
  port->Send("dropped");
  RunFor(1000);
  ASSERT_TRUE(handOff.PumpUntil([&] { return !port->SendInProgress(); }));
  port->Send("next");
  RunFor(1000);
  ASSERT_TRUE(handOff.PumpUntil([&] { return !port->SendInProgress(); }));
  Locked([&] { EXPECT_EQ(Line().written, frame + "next"); });
}

TEST_F(PortRules, WriteTimeOutEndsWithWhatWasWritten) {
  SetHorizon(0);
  Line().usPerByte = 1000000 / 11;  // 110 bit/s, ten-bit characters
  port->SetXTOAuto(false);
  port->SetWTOCharDelayTime(1000);  // 100 bytes: 100 + 250 ms, time for 4 of them
  port->SetActive(true);
  port->Send(std::string(100, 'q'));
  RunFor(100000);
  ASSERT_TRUE(handOff.PumpUntil([&] { return !port->SendInProgress(); }));
  Locked([&] { EXPECT_EQ(Line().written, std::string(4, 'q')); });
  port->Send("z");
  RunFor(1000);
  ASSERT_TRUE(handOff.PumpUntil([&] { return !port->SendInProgress(); }));
  Locked([&] { EXPECT_EQ(Line().written, std::string(4, 'q') + "z"); });
}

TEST_F(PortRules, SlowFrameCutByPortChangeThenNextFrameGoesOut) {
  SetHorizon(0);
  Line("COM2").usPerByte = Line("COM3").usPerByte = 1000000 / 11;
  port->SetBaudRate(110);
  port->SetActive(true);
  port->Send(std::string(100, 'L'));
  RunFor(2000);  // the frame needs 9 s at 110 bit/s: time stands part way
  ASSERT_TRUE(handOff.PumpUntil([&] { return Now() >= 2000; }));
  EXPECT_TRUE(port->SendInProgress());
  size_t before = Locked([&] { return Line("COM2").written.size(); });
  EXPECT_GT(before, 0u);
  EXPECT_LT(before, 100u);
  port->SetCommPort("COM3");
  EXPECT_TRUE(port->Active());
  EXPECT_FALSE(port->SendInProgress());
  port->Send("after");
  RunFor(10000);
  ASSERT_TRUE(handOff.PumpUntil([&] { return !port->SendInProgress(); }));
  Locked([&] {
    EXPECT_EQ(Line("COM3").written, "after");
    EXPECT_EQ(Line("COM2").written.size(), before);
  });
}

TEST_F(PortRules, ClosingClearsSendInProgress) {
  SetHorizon(10);
  Line().usPerByte = 1000000;
  port->SetActive(true);
  port->Send("abc");
  EXPECT_TRUE(port->SendInProgress());
  port->SetActive(false);
  EXPECT_FALSE(port->SendInProgress());
  Locked([&] { EXPECT_GE(Line().purges, 1); });
}

// ---- the hand-off and closing ----

// A worker that does not let go within the close's wait is left to purge the line itself: the
// purge resets what the worker reads through.
TEST_F(PortRules, WorkerHeldPastTheCloseWaitPurgesWhenItLetsGo) {
  SetHorizon(3000);
  port->SetActive(true);
  Locked([&] { Line().holdReads = true; });
  ASSERT_TRUE(handOff.PumpUntil([&] { return Locked([&] { return Line().readHeld; }); }));
  port->SetActive(false);
  Locked([&] {
    EXPECT_EQ(Line().purges, 0);
    EXPECT_TRUE(Line().open);
    Line().holdReads = false;
  });
  time.cv.notify_all();
  ASSERT_TRUE(handOff.PumpUntil([&] { return Locked([&] { return !Line().open; }); }));
  Locked([&] {
    EXPECT_EQ(Line().purges, 1);
    EXPECT_EQ(Line().purgesDuringRead, 0);
  });
}

TEST_F(PortRules, ClosingReleasesAWaitingHandOffAndDropsItsCluster) {
  SetHorizon(3000);
  Line().arrivals = {{100, "held"}};
  port->SetClusterSize(0);
  port->SetActive(true);
  // Let the simulation reach the horizon without ever pumping: the worker waits on its
  // hand-off, which closing must release.
  const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  bool read = false;
  while (!(read = Locked([&] { return Line().nextArrival > 0 && Line().unread.empty(); })) &&
         std::chrono::steady_clock::now() < bound)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_TRUE(read);
  port->SetActive(false);
  // Released, the worker let go before closing returned: the line is closed already, where a
  // worker still waiting would hold it open.
  Locked([&] { EXPECT_FALSE(Line().open); });
  ASSERT_TRUE(handOff.PumpPostedSoFar());
  EXPECT_TRUE(got.empty());
  EXPECT_EQ(port->NextClusterSize(), -1);
}

// A reply sent by the handler leaves as the handler returns, though no byte follows to wake the
// worker: at the simulated moment of the handler, not at the next line check.
TEST_F(PortRules, HandlerReplyLeavesAtOnce) {
  SetHorizon(3000);
  Line().arrivals = {{100, "ping"}};
  uint64_t replied = 0;
  bool waitedAgain = false;
  port->OnRxClusterEvent = [&](TSerialPort* p) {
    got.push_back({Now(), p->TakeNextCluster(), 0});
    const int waits = Locked([&] { return Line().waits; });
    p->Send("pong");
    // The worker takes the send's wake-up, finds the cluster not yet taken and waits again.
    const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!(waitedAgain = Locked([&] { return Line().waits > waits; })) &&
           std::chrono::steady_clock::now() < bound)
      std::this_thread::yield();
    replied = Now();
  };
  port->SetActive(true);
  ASSERT_TRUE(handOff.PumpUntil([&] { return Locked([&] { return Line().written == "pong"; }); }));
  ASSERT_TRUE(waitedAgain);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].bytes, "ping");
  Locked([&] { EXPECT_EQ(Line().lastWriteAt, replied); });
}

TEST_F(PortRules, HandlerMayCloseThePort) {
  SetHorizon(3000);
  Line().arrivals = {{100, "one"}, {1000, "two"}};
  port->OnRxClusterEvent = [this](TSerialPort* p) {
    got.push_back({Now(), p->TakeNextCluster(), 0});
    p->SetActive(false);
  };
  port->SetActive(true);
  ASSERT_TRUE(handOff.PumpUntil([&] { return !port->Active(); }));
  // The line is closed with the port, so "two" is never read.
  Locked([&] { EXPECT_FALSE(Line().open); });
  ASSERT_TRUE(handOff.PumpPostedSoFar());
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].bytes, "one");
}

// ---- saved settings through the component ----

TEST_F(PortRules, StoredActiveOpensDuringLoadAndSaveWritesClosedState) {
  store.values["Active"] = {serial::StoredValue::kText, "1"};
  store.values["ErrorNoise"] = {serial::StoredValue::kText, "junk"};
  port->SetErrorNoise(255);
  port->LoadSettings("Software\\Tovik", "Tovik");
  EXPECT_TRUE(port->Active());
  EXPECT_EQ(port->ErrorNoise(), 2);
  port->SetActive(true);  // start-up's own opening does nothing
  Locked([&] { EXPECT_EQ(Line().opens, 1); });
  port->SetActive(false);
  port->SaveSettings("Software\\Tovik", "Tovik");
  EXPECT_EQ(store.values["Active"].text, "0");
  EXPECT_EQ(store.values["DTRState"].text, "1");
  ASSERT_EQ(store.saveOrder.size(), 27u);
  EXPECT_EQ(store.saveOrder.front(), "CommPort");
  EXPECT_EQ(store.saveOrder.back(), "Active");
}

// ---- the port's state, its reasons and its return ----

class PortStates : public PortRules {
 protected:
  std::vector<serial::PortEvent> events;
  void SetUp() override {
    PortRules::SetUp();
    port->OnPortEvent = [this](TSerialPort*, const serial::PortEvent& e) { events.push_back(e); };
  }
  std::vector<int> Kinds() const {
    std::vector<int> k;
    for (const auto& e : events) k.push_back(e.kind);
    return k;
  }
  // The device goes, as a pulled adapter's does: the line hangs up and its name disappears.
  void Unplug(const std::string& name = "COM2") {
    Locked([&] {
      Line(name).arrivals.push_back({time.now + 10, "", 0, true});
      Line(name).present = false;
    });
    RunFor(100);
  }
  void PlugBackIn(const std::string& name = "COM2") {
    Locked([&] {
      fake::Line& l = Line(name);
      l.arrivals.clear();
      l.nextArrival = 0;
      l.hungUp = false;
      l.unread.clear();
      l.present = true;
      ++l.id.node.ino;  // a device that comes back has a node made anew
    });
  }
  // A device by its identity, as the watch and the words see it.
  static serial::DeviceId Adapter(const char* serialNumber) {
    serial::DeviceId id;
    id.kind = serial::DeviceId::Kind::kUsb;
    id.node = {1, 100, 0};
    id.usb = {"0403", "6001", serialNumber, "00", "0", "1-2"};
    return id;
  }
  static serial::DeviceId PtySlave() {
    serial::DeviceId id;
    id.kind = serial::DeviceId::Kind::kPty;
    id.node = {2, 7, 0};
    return id;
  }
  int LooksAt(const std::string& name = "COM2") {
    return Locked([&] { return Line(name).presenceLooks; });
  }
  // Lets the watch take three more looks at name: what a look would do, it has done.
  void Looks(const std::string& name = "COM2") {
    const int from = LooksAt(name);
    ASSERT_TRUE(handOff.PumpUntil([&] { return LooksAt(name) >= from + 3; }, 20000));
    ASSERT_TRUE(handOff.PumpPostedSoFar());
  }
  // Lets three watch intervals pass where the port under test has no watch, told by the looks
  // of a second port that watches a name never there: a watch left running would have looked.
  void WatchIntervals() {
    Locked([&] { lines["absent"].present = false; });
    TSerialPort beat(std::make_unique<fake::SimFactory>(time, lines), clock, handOff, store);
    beat.SetCommPort("absent");
    beat.SetActive(true);
    ASSERT_TRUE(beat.Watching());
    Looks("absent");
  }
  using Kind = serial::PortEvent::Kind;
  // The open line hangs up while its device stays: told lost once, and not reopened.
  void HangUpWithTheDeviceStaying() {
    SetHorizon(0);
    port->SetActive(true);
    Locked([&] { Line().arrivals.push_back({time.now + 10, "", 0, true}); });
    RunFor(100);
    ASSERT_TRUE(handOff.PumpUntil([&] { return port->State() == serial::PortState::kLost; }));
    Looks();
    Locked([&] { EXPECT_EQ(Line().opens, 1); });
    EXPECT_EQ(Kinds(), (std::vector<int>{Kind::kOpened, Kind::kLost}));
  }
};

TEST_F(PortStates, OpenAndCloseAreToldOnceEach) {
  port->SetActive(true);
  port->SetActive(true);
  port->SetActive(false);
  port->SetActive(false);
  EXPECT_EQ(Kinds(), (std::vector<int>{Kind::kOpened, Kind::kClosed}));
  EXPECT_EQ(port->State(), serial::PortState::kClosed);
}

TEST_F(PortStates, AbsentDeviceIsToldOnceAndWatchedFor) {
  Line().present = false;
  port->SetActive(true);
  port->SetActive(true);  // the start-up's second try, or "OK" again: nothing new to tell
  EXPECT_FALSE(port->Active());
  EXPECT_EQ(port->State(), serial::PortState::kNotOpened);
  EXPECT_EQ(port->Failure().fault, serial::OpenFault::kNoDevice);
  EXPECT_EQ(port->Failure().path, "COM2");
  EXPECT_TRUE(port->Watching());
  ASSERT_EQ(Kinds(), (std::vector<int>{Kind::kOpenFailed}));
  EXPECT_EQ(events[0].failure.fault, serial::OpenFault::kNoDevice);
  // It appears: opened with the same settings, well within a second.
  port->SetBaudRate(19200);
  PlugBackIn();
  const int looks = LooksAt();
  ASSERT_TRUE(handOff.PumpUntil([&] { return port->Active(); }));
  // Found by the watch's next look; the opening itself looks once more, to know the device.
  EXPECT_EQ(LooksAt(), looks + 2);
  EXPECT_EQ(Kinds(), (std::vector<int>{Kind::kOpenFailed, Kind::kReturned}));
  EXPECT_FALSE(port->Watching());
  Locked([&] { EXPECT_EQ(Line().applied.back().baudRate, 19200u); });
}

// A port held by another program is told once and watched for as one not there: it opens once
// let go, or at the operator's asking.
TEST_F(PortStates, BusyIsAReasonAndWatchedFor) {
  std::unique_ptr<serial::Device> holder = fake::SimFactory(time, lines).Open("COM2");
  port->SetActive(true);
  EXPECT_EQ(port->Failure().fault, serial::OpenFault::kBusy);
  EXPECT_TRUE(port->Watching());
  const int looks = LooksAt();
  ASSERT_TRUE(handOff.PumpUntil([&] { return LooksAt() >= looks + 3; }));
  EXPECT_FALSE(port->Active());
  holder.reset();
  ASSERT_TRUE(handOff.PumpUntil([&] { return port->Active(); }));
  EXPECT_FALSE(port->Watching());
  EXPECT_EQ(Kinds(), (std::vector<int>{Kind::kOpenFailed, Kind::kReturned}));

  port->SetActive(false);
  holder = fake::SimFactory(time, lines).Open("COM2");
  port->SetActive(true);
  EXPECT_TRUE(port->Watching());
  holder.reset();
  port->SetActive(true);
  EXPECT_TRUE(port->Active());
  EXPECT_EQ(Kinds(), (std::vector<int>{Kind::kOpenFailed, Kind::kReturned, Kind::kClosed,
                                       Kind::kOpenFailed, Kind::kOpened}));
}

TEST_F(PortStates, LostDeviceComesBackWithTheSameSettings) {
  SetHorizon(0);
  port->SetBaudRate(57600);
  port->SetParityType(serial::Parity::kEven);
  port->SetActive(true);
  Unplug();
  ASSERT_TRUE(handOff.PumpUntil([&] { return port->State() == serial::PortState::kLost; }));
  EXPECT_FALSE(port->Active());
  EXPECT_TRUE(port->Watching());
  EXPECT_EQ(port->Send("x"), serial::SendBlock::kLost);
  // Nothing is told while it stays away.
  Looks();
  EXPECT_EQ(Kinds(), (std::vector<int>{Kind::kOpened, Kind::kLost}));
  PlugBackIn();
  const int looks = LooksAt();
  ASSERT_TRUE(handOff.PumpUntil([&] { return port->Active(); }));
  // Found by the watch's next look; the opening itself looks once more, to know the device.
  EXPECT_EQ(LooksAt(), looks + 2);
  EXPECT_EQ(Kinds(), (std::vector<int>{Kind::kOpened, Kind::kLost, Kind::kReturned}));
  Locked([&] {
    EXPECT_EQ(Line().opens, 2);
    EXPECT_EQ(Line().applied.back().baudRate, 57600u);
    EXPECT_EQ(Line().applied.back().parityType, serial::Parity::kEven);
  });
  EXPECT_EQ(port->Send("y"), serial::SendBlock::kNone);
}

// The worker looks a few times a second and sleeps in between: three looks take at least two
// quarters of a second (a loaded machine only makes them slower).
TEST_F(PortStates, WatchingIsNoBusyLoop) {
  Line().present = false;
  const auto start = std::chrono::steady_clock::now();
  port->SetActive(true);
  ASSERT_TRUE(port->Watching());
  ASSERT_TRUE(handOff.PumpUntil([&] { return LooksAt() >= 3; }, 20000));
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
}

// A device that stays after its line hung up is not reopened over and over.
TEST_F(PortStates, AfterALossTheNameMustFirstGo) {
  HangUpWithTheDeviceStaying();
}

TEST_F(PortStates, AnotherPortEndsTheWatchAndOkOnTheLostOneTriesAtOnce) {
  SetHorizon(0);
  port->SetActive(true);
  Unplug();
  ASSERT_TRUE(handOff.PumpUntil([&] { return port->State() == serial::PortState::kLost; }));
  // "OK" on the same port while it is away: one try, nothing new told.
  port->SetActive(true);
  EXPECT_EQ(port->State(), serial::PortState::kLost);
  // Its node is back (no look has seen it yet): "OK" opens it at once.
  PlugBackIn();
  port->SetActive(true);
  EXPECT_TRUE(port->Active());
  Unplug();
  ASSERT_TRUE(handOff.PumpUntil([&] { return port->State() == serial::PortState::kLost; }));
  port->SetCommPort("COM3");
  EXPECT_FALSE(port->Watching());
  EXPECT_EQ(port->State(), serial::PortState::kClosed);
  PlugBackIn();
  WatchIntervals();
  Locked([&] { EXPECT_EQ(Line("COM2").opens, 2); });
  EXPECT_FALSE(port->Active());
}

TEST_F(PortStates, RefusalIsNamedAndToldOnce) {
  Line().refuses = [](const serial::LineSettings& s) { return s.dataBits == 4; };
  Line().cannotDo = serial::Refused::kDataBits;
  port->SetDataBits(4);
  port->SetActive(true);
  EXPECT_TRUE(port->Active());
  EXPECT_EQ(port->Refusal(), serial::Refused::kDataBits);
  port->SetBaudRate(19200);  // refused again as a whole: nothing new
  ASSERT_EQ(Kinds(), (std::vector<int>{Kind::kOpened, Kind::kRefused}));
  EXPECT_EQ(events[1].refused, serial::Refused::kDataBits);
  port->SetDataBits(8);
  EXPECT_EQ(port->Refusal(), serial::Refused::kNone);
  port->SetDataBits(4);
  EXPECT_EQ(Kinds(),
            (std::vector<int>{Kind::kOpened, Kind::kRefused, Kind::kAccepted, Kind::kRefused}));
}

// The line carries the last request it took, whatever the properties say since.
TEST_F(PortStates, CarriedLineIsTheLastRequestTaken) {
  Line().refuses = [](const serial::LineSettings& s) { return s.dataBits == 4; };
  Line().cannotDo = serial::Refused::kDataBits;
  EXPECT_EQ(port->CarriedLine(), nullptr);
  port->SetDataBits(4);
  port->SetActive(true);
  EXPECT_EQ(port->CarriedLine(), nullptr);  // refused at the open: nothing taken yet
  port->SetDataBits(7);
  ASSERT_NE(port->CarriedLine(), nullptr);
  EXPECT_EQ(port->CarriedLine()->dataBits, 7);
  ASSERT_EQ(Kinds(), (std::vector<int>{Kind::kOpened, Kind::kRefused, Kind::kAccepted}));
  port->SetBaudRate(1200);
  port->SetDataBits(4);
  ASSERT_NE(port->CarriedLine(), nullptr);
  EXPECT_EQ(port->CarriedLine()->dataBits, 7);
  EXPECT_EQ(port->CarriedLine()->baudRate, 1200u);
  EXPECT_EQ(port->DataBits(), 4);
  // Accepted changes without a refusal before them are the usual case: nothing to tell.
  port->SetDataBits(8);
  port->SetBaudRate(2400);
  EXPECT_EQ(Kinds(), (std::vector<int>{Kind::kOpened, Kind::kRefused, Kind::kAccepted,
                                       Kind::kRefused, Kind::kAccepted}));
  port->SetActive(false);
  EXPECT_EQ(port->CarriedLine(), nullptr);
}

TEST_F(PortStates, RefusalWithoutAReasonIsTheDriversOwn) {
  Line().refuses = [](const serial::LineSettings& s) { return s.baudRate == 12345; };
  port->SetActive(true);
  port->SetBaudRate(12345);
  ASSERT_EQ(Kinds(), (std::vector<int>{Kind::kOpened, Kind::kRefused}));
  EXPECT_EQ(events[1].refused, serial::Refused::kByDriver);
}

TEST_F(PortStates, SendSaysWhyItCannotLeave) {
  EXPECT_EQ(port->Send("x"), serial::SendBlock::kClosed);
  Line().present = false;
  port->SetActive(true);
  EXPECT_EQ(port->Send("x"), serial::SendBlock::kNotOpened);
  port->SetActive(false);
  Locked([&] { Line().present = true; });
  SetHorizon(0);
  Line().usPerByte = 1000000;
  port->SetActive(true);
  EXPECT_EQ(port->Send("slow"), serial::SendBlock::kNone);
  EXPECT_EQ(port->Send("next"), serial::SendBlock::kWriting);
}

TEST_F(PortStates, WriteTimeOutIsToldWithItsTagAndBytes) {
  SetHorizon(0);
  Line().usPerByte = 1000000 / 11;
  port->SetXTOAuto(false);
  port->SetWTOCharDelayTime(1000);  // time for 4 of the 100 bytes
  port->SetActive(true);
  port->Send(std::string(100, 'q'), 7);
  RunFor(100000);
  ASSERT_TRUE(handOff.PumpUntil([&] { return events.size() == 2; }));
  EXPECT_EQ(events[1].kind, Kind::kWriteTimedOut);
  EXPECT_EQ(events[1].sendTag, 7);
  EXPECT_EQ(events[1].sent, 4u);
  EXPECT_EQ(events[1].total, 100u);
}

TEST_F(PortStates, WriteCutByALossIsToldBeforeTheLoss) {
  SetHorizon(0);
  Line().usPerByte = 1000000 / 11;
  port->SetBaudRate(110);  // the write's time-out follows: 9 s
  port->SetActive(true);
  port->Send(std::string(100, 'w'), 3);
  RunFor(500);
  ASSERT_TRUE(handOff.PumpUntil([&] { return Now() >= 500; }));
  Unplug();
  ASSERT_TRUE(handOff.PumpUntil([&] { return port->State() == serial::PortState::kLost; }));
  ASSERT_EQ(Kinds(), (std::vector<int>{Kind::kOpened, Kind::kWriteFailed, Kind::kLost}));
  EXPECT_EQ(events[1].sendTag, 3);
  EXPECT_GT(events[1].sent, 0u);
  EXPECT_LT(events[1].sent, 100u);
  EXPECT_EQ(events[1].sent, Locked([&] { return Line().written.size(); }));
}

// ---- the control and status lines ----

class ControlLines : public PortStates {};

TEST_F(ControlLines, LampsFollowTheLineWithinACheck) {
  SetHorizon(2000);
  Line().modemKnown = true;
  Line().modemSteps = {{500, {1, 1, 0, 0}}, {1200, {0, 1, 1, 0}}};
  port->SetActive(true);
  std::vector<std::pair<uint64_t, serial::ModemStatus>> seen;
  port->OnPortEvent = [&](TSerialPort*, const serial::PortEvent& e) {
    if (e.kind == serial::PortEvent::kModemChanged) seen.push_back({Now(), e.modem});
  };
  RunToHorizon();
  ASSERT_EQ(seen.size(), 3u);  // the first look, then each change
  EXPECT_TRUE(seen[0].second.known);
  EXPECT_EQ(seen[0].second.on, (std::array<bool, 4>{0, 0, 0, 0}));
  EXPECT_GE(seen[1].first, 500u);
  EXPECT_LT(seen[1].first, 600u);
  EXPECT_EQ(seen[1].second.on, (std::array<bool, 4>{1, 1, 0, 0}));
  EXPECT_EQ(seen[1].second.Changes(serial::ModemLine::kCts), 1u);
  EXPECT_GE(seen[2].first, 1200u);
  EXPECT_LT(seen[2].first, 1300u);
  EXPECT_EQ(port->ModemLines(), seen[2].second);
  port->SetActive(false);
  EXPECT_FALSE(port->ModemLines().known);
}

TEST_F(ControlLines, APulseBetweenTwoLooksIsSeen) {
  SetHorizon(1000);
  Line().modemKnown = true;
  // A ring that came and went at 500: the level is as before, the driver counted it twice.
  Line().modemSteps = {{500, {0, 0, 0, 0}, {0, 0, 0, 2}}};
  port->SetActive(true);
  RunToHorizon();
  std::vector<serial::ModemStatus> seen;
  for (const auto& e : events)
    if (e.kind == serial::PortEvent::kModemChanged) seen.push_back(e.modem);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_FALSE(seen[1].On(serial::ModemLine::kRi));
  EXPECT_EQ(seen[1].Changes(serial::ModemLine::kRi), 2u);
}

TEST_F(ControlLines, ALineThatCannotTellIsUnknownAndQuiet) {
  SetHorizon(1000);
  port->SetActive(true);
  RunToHorizon();
  EXPECT_FALSE(port->ModemLines().known);
  for (const auto& e : events) EXPECT_NE(e.kind, serial::PortEvent::kModemChanged);
}

TEST_F(ControlLines, SwitchesActAtOnceAndHoldAcrossAReturn) {
  SetHorizon(3000);
  Line().id = Adapter("A1");
  port->SetActive(true);
  port->SetDTRState(false);
  Locked([&] { EXPECT_FALSE(Line().dtr); });
  // The device goes and comes back: the open raises both, and DTR goes down again at once.
  Unplug();
  ASSERT_TRUE(handOff.PumpUntil([&] { return port->State() == serial::PortState::kLost; }));
  Locked([&] { Line().controlLog.clear(); });
  PlugBackIn();
  ASSERT_TRUE(handOff.PumpUntil([&] { return port->Active(); }));
  Locked([&] {
    EXPECT_FALSE(Line().dtr);
    EXPECT_TRUE(Line().rts);
    const std::vector<std::pair<uint64_t, std::string>> pulse = {
        {Line().controlLog[0].first, "DTR 1"},
        {Line().controlLog[0].first, "RTS 1"},
        {Line().controlLog[0].first, "DTR 0"}};
    EXPECT_EQ(Line().controlLog, pulse);  // lowered in the same simulated millisecond
  });
  EXPECT_FALSE(port->DTRState());
  EXPECT_TRUE(port->RTSState());
}

TEST_F(ControlLines, ASwitchTheLineLacksIsToldAndKept) {
  Line().controlLines = false;
  port->SetActive(true);
  events.clear();
  port->SetRTSState(false);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].kind, serial::PortEvent::kControlRefused);
  EXPECT_EQ(events[0].control, serial::ControlLine::kRts);
  EXPECT_FALSE(port->RTSState());
  EXPECT_TRUE(port->Active());
}

TEST_F(ControlLines, BreakHoldsForItsTimeAndASendWaitsForItsEnd) {
  SetHorizon(100);
  port->SetActive(true);
  RunToHorizon();
  const uint64_t start = Now();
  ASSERT_TRUE(port->SendBreak(250));
  EXPECT_FALSE(port->SendBreak(250));  // one at a time
  EXPECT_TRUE(port->BREAKState());
  // 1 byte, time-out 0 + 100 ms: counted from the break's end, so the send still leaves.
  port->SetWTOCharDelayTime(0);
  port->SetWTOExtraDelayTime(100);
  Line().usPerByte = 50000;
  ASSERT_EQ(port->Send("x"), serial::SendBlock::kNone);
  RunFor(1000);
  ASSERT_TRUE(handOff.PumpUntil([&] { return !port->BREAKState(); }));
  Locked([&] {
    ASSERT_EQ(Line().controlLog.size(), 4u);  // DTR, RTS at the open, then the break
    EXPECT_EQ(Line().controlLog[2], (std::pair<uint64_t, std::string>{start, "BRK 1"}));
    EXPECT_EQ(Line().controlLog[3], (std::pair<uint64_t, std::string>{start + 250, "BRK 0"}));
  });
  ASSERT_TRUE(handOff.PumpUntil([&] { return !port->SendInProgress(); }));
  Locked([&] { EXPECT_EQ(Line().written, "x"); });
  for (const auto& e : events) EXPECT_NE(e.kind, serial::PortEvent::kWriteTimedOut);
  EXPECT_EQ(std::count_if(events.begin(), events.end(),
                          [](const auto& e) { return e.kind == serial::PortEvent::kBreakEnded; }),
            1);
}

TEST_F(ControlLines, ClosingReleasesABreakAndNoneIsLoaded) {
  port->SetActive(true);
  ASSERT_TRUE(port->SendBreak(5000));
  port->SetActive(false);
  EXPECT_FALSE(port->BREAKState());
  Locked([&] { EXPECT_FALSE(Line().brk); });
  port->SaveSettings("Software\\Tovik", "Tovik");
  EXPECT_EQ(store.values.at("BREAKState").text, "0");
  store.values["BREAKState"] = {serial::StoredValue::kText, "1"};
  store.values["Active"] = {serial::StoredValue::kText, "1"};
  port->LoadSettings("Software\\Tovik", "Tovik");
  ASSERT_TRUE(port->Active());
  EXPECT_FALSE(port->BREAKState());
  Locked([&] { EXPECT_FALSE(Line().brk); });
}

// ---- only the device the port had comes back ----

// Back before the watch ever saw the name missing (a socat restarted within a look): a node made
// anew is enough.
TEST_F(PortStates, TheSameDeviceBackBeforeAnyLookIsReopened) {
  SetHorizon(0);
  Line().id = Adapter("A1");
  port->SetActive(true);
  Unplug();
  ASSERT_TRUE(handOff.PumpUntil([&] { return port->State() == serial::PortState::kLost; }));
  PlugBackIn();  // the watch's first look is a quarter of a second away
  ASSERT_TRUE(handOff.PumpUntil([&] { return port->Active(); }));
  EXPECT_EQ(Kinds(), (std::vector<int>{Kind::kOpened, Kind::kLost, Kind::kReturned}));
  EXPECT_TRUE(port->MovedTo().empty());
}

// The node that was lost, still there: not reopened over and over.
TEST_F(PortStates, TheNodeThatWasLostIsNotReopened) {
  Line().id = Adapter("A1");
  HangUpWithTheDeviceStaying();
}

TEST_F(PortStates, AnotherAdapterOnTheNameIsToldOnceAndNotOpened) {
  SetHorizon(0);
  Line().id = Adapter("A1");
  port->SetActive(true);
  Unplug();
  ASSERT_TRUE(handOff.PumpUntil([&] { return port->State() == serial::PortState::kLost; }));
  PlugBackIn();
  Locked([&] { Line().id.usb.serial = "B7"; });
  ASSERT_TRUE(handOff.PumpUntil([&] { return events.size() == 3; }));
  Looks();
  Locked([&] { EXPECT_EQ(Line().opens, 1); });
  EXPECT_FALSE(port->Active());
  EXPECT_TRUE(port->Watching());
  ASSERT_EQ(Kinds(), (std::vector<int>{Kind::kOpened, Kind::kLost, Kind::kOtherDevice}));
  EXPECT_EQ(events[2].found.usb.serial, "B7");
  EXPECT_EQ(events[2].awaited.usb.serial, "A1");
  EXPECT_EQ(port->OtherDevice().usb.serial, "B7");
  EXPECT_EQ(port->Send("x"), serial::SendBlock::kLost);
  // The awaited adapter replaces it: opened, and nothing else is told.
  Unplug();
  PlugBackIn();
  Locked([&] { Line().id.usb.serial = "A1"; });
  ASSERT_TRUE(handOff.PumpUntil([&] { return port->Active(); }));
  EXPECT_EQ(Kinds(),
            (std::vector<int>{Kind::kOpened, Kind::kLost, Kind::kOtherDevice, Kind::kReturned}));
  Locked([&] { EXPECT_EQ(Line().opens, 2); });
}

// ttyUSB0's adapter comes back as ttyUSB1 while another adapter takes ttyUSB0: used there for
// this run; the saved name stays as chosen.
TEST_F(PortStates, TheSameAdapterUnderANewNameIsUsedForThisRun) {
  SetHorizon(0);
  lines["ttyUSB0"].id = Adapter("A1");
  lines["ttyUSB1"].present = false;
  port->SetCommPort("ttyUSB0");
  port->SetActive(true);
  Unplug("ttyUSB0");
  ASSERT_TRUE(handOff.PumpUntil([&] { return port->State() == serial::PortState::kLost; }));
  PlugBackIn("ttyUSB0");
  Locked([&] {
    Line("ttyUSB0").id.usb.serial = "B7";
    Line("ttyUSB1").id = Adapter("A1");
    Line("ttyUSB1").id.node.ino = 300;
    Line("ttyUSB1").present = true;
  });
  ASSERT_TRUE(handOff.PumpUntil([&] { return port->Active(); }));
  EXPECT_EQ(port->CommPort(), "ttyUSB0");
  EXPECT_EQ(port->MovedTo(), "ttyUSB1");
  EXPECT_EQ(Kinds().back(), Kind::kReturned);
  Locked([&] {
    EXPECT_EQ(Line("ttyUSB0").opens, 1);
    EXPECT_EQ(Line("ttyUSB1").opens, 1);
  });
  port->SetActive(false);
  port->SaveSettings("Software\\Tovik", "Tovik");
  EXPECT_EQ(store.values["CommPort"].text, "ttyUSB0");
}

// The next terminal gets a freed pty number: a bare number is never reopened nor watched.
TEST_F(PortStates, ABarePtyNumberIsNeverWatchedAfterALoss) {
  SetHorizon(0);
  Line().id = PtySlave();
  port->SetActive(true);
  Unplug();
  ASSERT_TRUE(handOff.PumpUntil([&] { return port->State() == serial::PortState::kLost; }));
  EXPECT_FALSE(port->Watching());
  PlugBackIn();
  WatchIntervals();
  Locked([&] { EXPECT_EQ(Line().opens, 1); });
  EXPECT_EQ(Kinds(), (std::vector<int>{Kind::kOpened, Kind::kLost}));
  // The operator's "OK" opens whatever the name is.
  port->SetActive(true);
  EXPECT_TRUE(port->Active());
}

// Yesterday's /dev/pts/3 is someone else's today: only the operator's choice opens one.
TEST_F(PortStates, ASavedPtyNumberIsNeitherOpenedAtStartNorWatched) {
  if (!serial::IsPtyNumber("/dev/pts/3")) GTEST_SKIP() << "this system has no pty numbers";
  lines["/dev/pts/3"].id = PtySlave();
  lines["/dev/pts/4"].present = false;
  store.values["CommPort"] = {serial::StoredValue::kText, "/dev/pts/3"};
  store.values["Active"] = {serial::StoredValue::kText, "1"};
  port->LoadSettings("Software\\Tovik", "Tovik");
  port->OpenSaved();
  EXPECT_FALSE(port->Active());
  EXPECT_FALSE(port->Watching());
  EXPECT_EQ(port->Failure().fault, serial::OpenFault::kPtyNumber);
  ASSERT_EQ(Kinds(), (std::vector<int>{Kind::kOpenFailed}));
  Locked([&] { EXPECT_EQ(Line("/dev/pts/3").opens, 0); });
  port->SetActive(true);
  EXPECT_TRUE(port->Active());
  // One that is absent is not waited for.
  port->SetCommPort("/dev/pts/4");
  port->SetActive(true);
  EXPECT_EQ(port->Failure().fault, serial::OpenFault::kNoDevice);
  EXPECT_FALSE(port->Watching());
}

}  // namespace
