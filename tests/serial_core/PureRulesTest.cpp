// The link's pure pieces: what a line carries against what was asked, time-outs, the quiet-line
// test, parity marks, error flags, the settings codec.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "serial/core/CarriedLine.h"
#include "serial/core/Device.h"
#include "serial/core/LineErrors.h"
#include "serial/core/LinkRules.h"
#include "serial/core/ParityMarks.h"
#include "serial/core/SerialPort.h"
#include "serial/core/SettingsCodec.h"

namespace {

// Checks functions and a decoder that work on plain values, so nothing here opens a device. Many
// checks are tables: a row struct holds inputs and the expected answer, a parameterised fixture
// hands one row at a time to its test through GetParam(), and the instantiation lists the rows.
// Rows build what they need afresh and share no state, so their order does not matter. The codec
// tests go through a local Decode helper, which turns texts keyed by name into the ordered list
// the codec takes, and they lean on a default-made PortSettings as the expected fallback.
struct RateCase {
  uint32_t asked, carried;
  bool off;
};
// The fixture has the same name as the function it tests, so the body must write serial::RateOff;
// unqualified, the name would mean this class. The Carried fixture below needs the same care.
class RateOff : public ::testing::TestWithParam<RateCase> {};
TEST_P(RateOff, MoreThanTwoPercent) {
  EXPECT_EQ(serial::RateOff(GetParam().asked, GetParam().carried), GetParam().off);
}
// The tolerance is measured against the asked rate and its edge is inside it: 2 % of 50000 is
// 1000, so 49000 and 51000 pass while 48999 and 51001 are off. Measured against the carried 51001
// the allowance would be 1020 and that row would pass. The rows with 4000000000 hold differences
// that no longer fit 32 bits once multiplied by 50 or 100.
INSTANTIATE_TEST_SUITE_P(
    Rates, RateOff,
    ::testing::Values(RateCase{256000, 115200, true}, RateCase{115200, 115000, false},
                      RateCase{115200, 115200, false},
                      RateCase{50000, 51000, false},  // 2 % exactly
                      RateCase{50000, 51001, true}, RateCase{50000, 49000, false},
                      RateCase{50000, 48999, true}, RateCase{4000000000u, 1, true},
                      RateCase{300, 4000000000u, true}));

struct CarriedCase {
  const char* name;
  serial::LineReport report;
  // This and the next two are the frame expected from Carried(), which need not repeat the report:
  // the "no framing" row reports two stop bits and expects one.
  uint8_t bits;
  serial::Parity parity;
  serial::StopBits stop;
  bool otherwise;  // told as carried otherwise
  bool moot;       // a frame asked that a line without framing does not carry
};
class Carried : public ::testing::TestWithParam<CarriedCase> {};
TEST_P(Carried, FromTheReport) {
  const CarriedCase& c = GetParam();
  // The same 9600 baud, 5 data bits, even parity and two stop bits are asked in each row, so a row
  // differs only in its report. The frame is far from 8N1, which makes a result that falls back to
  // 8N1 easy to tell from one that kept what was asked.
  serial::LineSettings asked;
  asked.baudRate = 9600;
  asked.dataBits = 5;
  asked.parityType = serial::Parity::kEven;
  asked.stopBits = serial::StopBits::kTwo;
  asked.flowControl = serial::Flow::kRtsCts;
  const serial::LineSettings line = serial::Carried(asked, c.report);
  // The rate is passed on exactly as reported, even when it is near enough not to be told: 9700
  // stays 9700 and is not rounded back to 9600.
  EXPECT_EQ(line.baudRate, c.report.baudRate);
  EXPECT_EQ(line.dataBits, c.bits);
  EXPECT_EQ(line.parityType, c.parity);
  EXPECT_EQ(line.stopBits, c.stop);
  EXPECT_EQ(line.flowControl, asked.flowControl);  // the report says nothing of it
  // The framing flag decides which of the two answers a differing frame gives. "own frame" and "no
  // framing" both end at 8 data bits without parity against the 5 and even asked, but the first is
  // carried otherwise and the second is only moot.
  EXPECT_EQ(serial::CarriesOtherwise(asked, line, c.report.noFraming), c.otherwise);
  EXPECT_EQ(serial::FramingMoot(asked, c.report.noFraming), c.moot);
}
// The rate rows lie on both sides of the 2 % rule: 9700 is 100 away from 9600 where 192 is
// allowed, and 19200 is 9600 away.
INSTANTIATE_TEST_SUITE_P(
    Reports, Carried,
    ::testing::Values(CarriedCase{"as asked",
                                  {9600, 5, serial::Parity::kEven, serial::StopBits::kTwo, false},
                                  5,
                                  serial::Parity::kEven,
                                  serial::StopBits::kTwo,
                                  false,
                                  false},
                      CarriedCase{"rate near",
                                  {9700, 5, serial::Parity::kEven, serial::StopBits::kTwo, false},
                                  5,
                                  serial::Parity::kEven,
                                  serial::StopBits::kTwo,
                                  false,
                                  false},
                      CarriedCase{"rate off",
                                  {19200, 5, serial::Parity::kEven, serial::StopBits::kTwo, false},
                                  5,
                                  serial::Parity::kEven,
                                  serial::StopBits::kTwo,
                                  true,
                                  false},
                      CarriedCase{"own frame",
                                  {9600, 8, serial::Parity::kNone, serial::StopBits::kTwo, false},
                                  8,
                                  serial::Parity::kNone,
                                  serial::StopBits::kTwo,
                                  true,
                                  false},
                      // A pty keeps its stop bit flag but carries no frame at all.
                      CarriedCase{"no framing",
                                  {9600, 8, serial::Parity::kNone, serial::StopBits::kTwo, true},
                                  8,
                                  serial::Parity::kNone,
                                  serial::StopBits::kOne,
                                  false,
                                  true}),
    [](const auto& info) {
      std::string n = info.param.name;
      // GoogleTest accepts only letters, digits and underscores in a parameter's name, so the
      // spaces that make the rows readable have to go.
      std::replace(n.begin(), n.end(), ' ', '_');
      return n;
    });

TEST(Carried, NoFramingAsked8N1IsNoNews) {
  serial::LineSettings asked;
  asked.dataBits = 8;
  asked.parityType = serial::Parity::kNone;
  asked.stopBits = serial::StopBits::kOne;
  EXPECT_FALSE(serial::FramingMoot(asked, true));
  // Changing the stop bits alone is enough to make the frame moot. The last check asks the same
  // frame of a line that does have framing, where nothing is moot.
  asked.stopBits = serial::StopBits::kTwo;
  EXPECT_TRUE(serial::FramingMoot(asked, true));
  EXPECT_FALSE(serial::FramingMoot(asked, false));
}

struct WriteCase {
  size_t n;
  // Microseconds per character, while the extra part and the result are milliseconds.
  uint32_t charTime;
  uint16_t extra;
  uint32_t ms;
};
class WriteTimeout : public ::testing::TestWithParam<WriteCase> {};
TEST_P(WriteTimeout, IsPerCharPartPlusExtra) {
  const WriteCase& c = GetParam();
  EXPECT_EQ(serial::WriteTimeoutMs(c.n, c.charTime, c.extra), c.ms);
}
// The per-character part is rounded down to whole milliseconds before the extra is added: 4 * 1100
// us is 4.4 ms, giving 4 + 250 = 254, and a single 999 us character gives 0. Results too large are
// held at kMaxTimeoutMs instead of wrapping. With a 64-bit size_t the SIZE_MAX row overflows even
// a 64-bit product, so widening the multiplication is not enough on its own.
INSTANTIATE_TEST_SUITE_P(
    Cases, WriteTimeout,
    ::testing::Values(WriteCase{4, 1100, 250, 254}, WriteCase{4, 570, 250, 252},
                      WriteCase{1, 999, 0, 0},
                      // 5,000,000 * 4,000,000,000 overflows 32 bits many times over
                      WriteCase{5000000, 4000000000u, 0, serial::kMaxTimeoutMs},
                      WriteCase{1000000, 4000, 65535, 4000000 + 65535},
                      WriteCase{SIZE_MAX, 4000000000u, 65535, serial::kMaxTimeoutMs}));

TEST(QuietLine, ComparisonIsStrictAndUnrounded) {
  EXPECT_FALSE(serial::QuietLineDue(251, 1, 1100, 250));  // 251 vs 251.1
  EXPECT_TRUE(serial::QuietLineDue(252, 1, 1100, 250));
  EXPECT_FALSE(serial::QuietLineDue(252, 2, 1000, 250));  // 252 vs 252.0
  EXPECT_TRUE(serial::QuietLineDue(253, 2, 1000, 250));
  // This is the first whole millisecond at which QuietLineDue turns true for the same arguments,
  // so the two must change together. 251.1 gives 252, and exactly 252.0 gives 253 because equality
  // is not yet due.
  EXPECT_EQ(serial::QuietLineDueAfterMs(1, 1100, 250), 252u);
  EXPECT_EQ(serial::QuietLineDueAfterMs(2, 1000, 250), 253u);
  // The limit here is 4 * 10^17 us, far beyond the longest wait 32 bits can hold. A product cut to
  // 32 bits would be at most about 4,294,967 ms and would wrongly make the line due.
  EXPECT_FALSE(serial::QuietLineDue(0xFFFFFFFF, 100000000, 4000000000u, 0));
}

struct ClusterCase {
  const char* name;
  serial::ClusterLook look;
  bool due;
};
class Cluster : public ::testing::TestWithParam<ClusterCase> {};
// Each row that is due meets just one condition, so a broken condition cannot hide behind another.
// Having gathered nothing overrules them: the last row has a long wait, a parity error and a read
// request, and still is not due.
TEST_P(Cluster, ClosesOnItsFourConditions) {
  EXPECT_EQ(serial::ClusterDue(GetParam().look), GetParam().due);
}
// 10 bytes at 1100 us each and 250 ms extra: quiet after more than 261 ms.
constexpr serial::ClusterLook kGathering{.bytes = 10,
                                         .waitedMs = 261,
                                         .errorFlags = 0,
                                         .readRequest = false,
                                         .clusterSize = 3072,
                                         .rtoCharUs = 1100,
                                         .rtoExtraMs = 250};
// Works on its own copy, so kGathering stays as it is for the other rows; the cluster size and the
// two time-out settings carry over from it.
constexpr serial::ClusterLook With(serial::ClusterLook l, size_t bytes, uint32_t waitedMs,
                                   uint32_t errorFlags, bool readRequest) {
  l.bytes = bytes;
  l.waitedMs = waitedMs;
  l.errorFlags = errorFlags;
  l.readRequest = readRequest;
  return l;
}
INSTANTIATE_TEST_SUITE_P(
    Cases, Cluster,
    ::testing::Values(
        ClusterCase{"StillGathering", kGathering, false},
        ClusterCase{"QuietLine", With(kGathering, 10, 262, 0, false), true},
        ClusterCase{"ClusterSizeReached", With(kGathering, 3072, 0, 0, false), true},
        ClusterCase{"JustUnderClusterSize", With(kGathering, 3071, 0, 0, false), false},
        ClusterCase{"ReadRequest", With(kGathering, 1, 0, 0, true), true},
        ClusterCase{"ReceiveError", With(kGathering, 1, 0, serial::kErrFrame, false), true},
        ClusterCase{"OtherFlagIsNoReceiveError", With(kGathering, 1, 0, 0x0100, false), false},
        ClusterCase{"NothingGathered", With(kGathering, 0, 100000, serial::kErrParity, true),
                    false}),
    [](const auto& info) { return std::string(info.param.name); });

struct MarkCase {
  const char* name;
  // Each string is one call to Decode, so the places where the list is split are part of the case.
  std::vector<std::string> reads;  // as split across reads
  bool replace;
  std::string expected;
  // Marks resolved over all the reads together, whether or not the byte was replaced.
  size_t marked;
};
class ParityMarks : public ::testing::TestWithParam<MarkCase> {};
TEST_P(ParityMarks, AreResolved) {
  const MarkCase& c = GetParam();
  // One decoder serves all the reads of a row, because a mark begun in one read has to be finished
  // by a later one.
  serial::ParityMarkDecoder d;
  // The character is given even when replacing is off, so the rows with false also show that it is
  // then left unused.
  d.SetReplacement(c.replace, '?');
  std::string out;
  size_t marked = 0;
  // Decode appends to out and returns the marks of this call alone, hence the sum.
  for (const auto& r : c.reads) marked += d.Decode(r, out);
  EXPECT_EQ(out, c.expected);
  EXPECT_EQ(marked, c.marked);
}
using S = std::string;
// In the input, FF 00 x stands for a byte x received in error and FF FF for one good FF. The split
// row runs so: "a" comes out and FF is held, 00 is held too, x completes the mark, the next FF is
// held and the last one makes it a good FF. Strings with a zero byte need the explicit length, and
// the literal is broken before "b" because a hex escape would otherwise swallow it.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParityMarks,
    ::testing::Values(MarkCase{"Plain", {S("ab\0c", 4)}, false, S("ab\0c", 4), 0},
                      MarkCase{"DoubledFF",
                               {S("a\xFF\xFF"
                                  "b")},
                               false,
                               S("a\xFF"
                                 "b"),
                               0},
                      MarkCase{"ErrorKeepsByte",
                               {S("a\xFF\0"
                                  "xb",
                                  5)},
                               false,
                               "axb",
                               1},
                      MarkCase{"ErrorReplaced",
                               {S("a\xFF\0"
                                  "xb",
                                  5)},
                               true,
                               "a?b",
                               1},
                      MarkCase{"BreakIsZeroNotLost", {S("\xFF\0\0", 3)}, false, S("\0", 1), 1},
                      MarkCase{"SplitAcrossReads",
                               {S("a\xFF"), S("\0", 1), S("x\xFF"), S("\xFF")},
                               false,
                               S("ax\xFF"),
                               1},
                      MarkCase{
                          "ReplacementNeverTouchesGoodFF", {S("\xFF\xFF")}, true, S("\xFF"), 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The GUI thread sets the replacement while the worker decodes: a decode takes one setting
// whole, never the switch of one with the character of the other ("S" would be that).
TEST(ParityMarkReplacement, IsTakenWholeWhileSetFromAnotherThread) {
  serial::ParityMarkDecoder d;
  std::atomic<bool> decoding{true};
  // Both pairs are legitimate on their own: the first turns each mark into R, the second keeps the
  // marked byte. Only the switch of the first with the character of the second can put an S in the
  // output.
  std::thread setter([&] {
    while (decoding) {
      d.SetReplacement(true, 'R');
      d.SetReplacement(false, 'S');
    }
  });
  std::string marks;
  // The marked byte is x, so neither setting yields an S by itself. The text ends on a complete
  // mark, so no half mark is carried into the next Decode. Many marks in one call give the setter
  // time to switch in the middle of it.
  for (int i = 0; i < 64; ++i) marks.append("\xFF\0x", 3);
  size_t torn = 0;
  // Stops at the first torn result; otherwise the many rounds are what make an overlap with the
  // setter likely.
  for (int i = 0; i < 100000 && torn == 0; ++i) {
    std::string out;
    d.Decode(marks, out);
    torn = std::count(out.begin(), out.end(), 'S');
  }
  // This must come before the join, or the setter would loop for ever. Nothing between starting
  // the thread and joining it may return early, since destroying a thread that is still joinable
  // ends the program.
  decoding = false;
  setter.join();
  EXPECT_EQ(torn, 0u);
}

struct CountCase {
  serial::LineErrorCounts after;
  uint32_t flags;
};
class ErrorCounts : public ::testing::TestWithParam<CountCase> {};
TEST_P(ErrorCounts, MapToFlags) {
  // The counters start at 5 and not at 0, so a flag has to come from growth: a counter that is
  // merely non-zero raises none.
  serial::LineErrorCounts before{5, 5, 5, 5, 5};
  EXPECT_EQ(serial::ErrorFlagsBetween(before, GetParam().after), GetParam().flags);
}
// The counters map in their order to bits 0 to 4. How far one grew does not matter: 5 to 9 sets
// its bit just as 5 to 6 does, and several that grew are combined, five of them giving 0x1F.
INSTANTIATE_TEST_SUITE_P(
    Cases, ErrorCounts,
    ::testing::Values(CountCase{{5, 5, 5, 5, 5}, 0}, CountCase{{6, 5, 5, 5, 5}, 0x0001},
                      CountCase{{5, 7, 5, 5, 5}, 0x0002}, CountCase{{5, 5, 6, 5, 5}, 0x0004},
                      CountCase{{5, 5, 5, 6, 5}, 0x0008}, CountCase{{5, 5, 5, 5, 9}, 0x0010},
                      CountCase{{6, 6, 6, 6, 6}, 0x001F}));

// ---- settings codec ----

serial::PortSettings Decode(std::map<std::string, serial::StoredValue> stored) {
  std::vector<serial::StoredValue> v;
  // The codec gets values without names, so they must stand in the order of SettingNames().
  // Indexing the map makes a default StoredValue for a name that is absent, which then decodes to
  // that setting's default; the map is a copy, so the caller's is not filled up.
  for (const auto& n : serial::SettingNames()) v.push_back(stored[n]);
  return serial::DecodeSettings(v);
}

TEST(SettingsCodec, NamesOrderAndEncodings) {
  serial::PortSettings s;
  // The comma shows that the port name is written as it is, without quoting or splitting.
  s.commPort = "/dev/ttyUSB0,x";
  s.flowControl = serial::Flow(-5);
  // A zero character is written as an empty text, the same as an event character left unset.
  s.parityErrorChar = 0;
  s.xonChar = '\x11';
  // A byte above 0x7F is negative where char is signed; it still has to come out as this one byte,
  // not as a number.
  s.xoffChar = '\xE9';
  s.breakState = true;
  serial::NamedTexts t = serial::EncodeSettings(s);
  // A list of pairs and not a map, so that the comparison covers the order of the names too.
  // Fields not set above show their defaults, such as 9600 baud.
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"CommPort", "/dev/ttyUSB0,x"},
      {"BaudRate", "9600"},
      {"ParityType", "0"},
      {"ParityErrorChar", ""},
      {"ParityErrorReplacement", "0"},
      {"StopBits", "0"},
      {"DataBits", "8"},
      {"XONChar", "\x11"},
      {"XOFFChar", "\xE9"},
      {"XONLimDiv", "33"},
      {"XOFFLimDiv", "33"},
      {"FlowControl", "-5"},
      {"StripNullChars", "0"},
      {"EventChar", ""},
      {"RTOCharDelayTime", "1100"},
      {"RTOExtraDelayTime", "250"},
      {"ClusterSize", "3072"},
      {"RxQueueSize", "4096"},
      {"TxQueueSize", "4096"},
      {"WTOCharDelayTime", "1100"},
      {"WTOExtraDelayTime", "250"},
      {"XTOAuto", "1"},
      {"RTSState", "1"},
      {"DTRState", "1"},
      {"BREAKState", "1"},
      {"ErrorNoise", "2"},
      {"Active", "0"}};
  EXPECT_EQ(t, expected);
}

TEST(SettingsCodec, RoundTripsEveryValue) {
  serial::PortSettings s;
  s.commPort = "COM17";
  // Above the signed 32-bit maximum, so a signed conversion on either way would spoil it. The
  // other numbers likewise include ends of their ranges, such as 65535, 255 and 0.
  s.baudRate = 4000000000u;
  s.parityType = serial::Parity::kSpace;
  s.parityErrorChar = '\x7F';
  s.parityErrorReplacement = true;
  s.stopBits = serial::StopBits::kTwo;
  s.dataBits = 5;
  s.xonChar = '\x01';
  s.xoffChar = '\xFF';
  s.xonLimDiv = 150;
  s.xoffLimDiv = 0;
  s.flowControl = serial::Flow::kRtsCts;
  s.stripNullChars = true;
  s.eventChar = '\n';
  s.rtoCharDelayTime = 4294967295u;
  s.rtoExtraDelayTime = 65535;
  s.clusterSize = 0;
  s.rxQueueSize = 1;
  s.txQueueSize = 65535;
  s.wtoCharDelayTime = 95;
  s.wtoExtraDelayTime = 1;
  s.xtoAuto = false;
  s.rtsState = false;
  s.dtrState = false;
  s.breakState = true;
  s.errorNoise = 255;
  s.active = true;
  std::map<std::string, serial::StoredValue> stored;
  // The map forgets the order of the encoded texts; Decode puts them back in order by name.
  for (const auto& [n, t] : serial::EncodeSettings(s)) stored[n] = {serial::StoredValue::kText, t};
  // Compares the whole struct, so a field that fell back to its default fails the test: xonLimDiv,
  // for one, is 150 here against a default of 33.
  EXPECT_EQ(Decode(stored), s);
}

// A code outside the named ones loads as it is and is saved back the same.
TEST(SettingsCodec, KeepsCodesOutsideTheNamedOnes) {
  std::map<std::string, serial::StoredValue> stored;
  // What limits a code is its range, not the list of names: 7 is kept here, while 256 and -1 are
  // refused in the bad value rows below.
  stored["ParityType"] = {serial::StoredValue::kText, "7"};
  stored["StopBits"] = {serial::StoredValue::kText, "9"};
  stored["FlowControl"] = {serial::StoredValue::kText, "8324"};  // 0x2084
  const serial::PortSettings s = Decode(stored);
  EXPECT_EQ(int(s.parityType), 7);
  EXPECT_EQ(int(s.stopBits), 9);
  EXPECT_EQ(s.flowControl.Bits(), 0x2084);
  const serial::NamedTexts texts = serial::EncodeSettings(s);
  // Made into a map only to look the texts up by name; their order is checked elsewhere.
  const std::map<std::string, std::string> saved(texts.begin(), texts.end());
  EXPECT_EQ(saved.at("ParityType"), "7");
  EXPECT_EQ(saved.at("StopBits"), "9");
  EXPECT_EQ(saved.at("FlowControl"), "8324");
}

struct BadCase {
  const char* name;
  const char* value;
  serial::StoredValue::Kind kind;
};
class BadValue : public ::testing::TestWithParam<BadCase> {};
TEST_P(BadValue, TakesItsDefaultAndLoadingGoesOn) {
  const BadCase& c = GetParam();
  std::map<std::string, serial::StoredValue> stored;
  stored[c.name] = {c.kind, c.value};
  stored["ErrorNoise"] = {serial::StoredValue::kText, "7"};  // after every other value
  // All defaults but for ErrorNoise, so one comparison shows both that the bad value was dropped
  // and that a good one beside it was still loaded.
  serial::PortSettings expected;
  expected.errorNoise = 7;
  EXPECT_EQ(Decode(stored), expected);
}
// Several numbers are one step past their range: 65536 for 16 bits, 4294967296 for 32 bits and
// 2147483648 for signed 32 bits. Cut to size instead of refused, the first would give a cluster
// size of 0 and not the default 3072. "96OO" ends in letters, so reading only its leading digits
// would give 96. An unreadable kind is refused even when its text looks good, as with "COM5".
INSTANTIATE_TEST_SUITE_P(
    Cases, BadValue,
    ::testing::Values(BadCase{"ClusterSize", "65536", serial::StoredValue::kText},
                      BadCase{"DataBits", "264", serial::StoredValue::kText},
                      BadCase{"BaudRate", "-1", serial::StoredValue::kText},
                      BadCase{"BaudRate", "4294967296", serial::StoredValue::kText},
                      BadCase{"FlowControl", "2147483648", serial::StoredValue::kText},
                      BadCase{"ParityType", "256", serial::StoredValue::kText},
                      BadCase{"StopBits", "-1", serial::StoredValue::kText},
                      BadCase{"BaudRate", "96OO", serial::StoredValue::kText},
                      BadCase{"BaudRate", "", serial::StoredValue::kText},
                      BadCase{"XTOAuto", "yes", serial::StoredValue::kText},
                      BadCase{"BaudRate", "9600", serial::StoredValue::kUnreadable},
                      BadCase{"CommPort", "COM5", serial::StoredValue::kUnreadable},
                      BadCase{"BaudRate", "99999999999999999999999", serial::StoredValue::kText}),
    [](const auto& info) {
      // BaudRate occurs in several rows and test names must be unique, so the row's index is
      // added.
      return std::string(info.param.name) + "_" + std::to_string(info.index);
    });

TEST(SettingsCodec, IntegerTextsAsThePlatformReadsThem) {
  std::map<std::string, serial::StoredValue> stored;
  // Leading spaces and a plus sign are accepted.
  stored["BaudRate"] = {serial::StoredValue::kText, "  +19200"};
  // The dollar sign marks hexadecimal, so this is 16 and not 10.
  stored["ClusterSize"] = {serial::StoredValue::kText, "$10"};
  stored["XTOAuto"] = {serial::StoredValue::kText, "-3"};
  // The default is on, so reading false shows that the stored text was used.
  stored["DTRState"] = {serial::StoredValue::kText, "0"};
  // A character setting takes the first character of a longer text and ignores the rest.
  stored["XONChar"] = {serial::StoredValue::kText, "AB"};
  serial::PortSettings s = Decode(stored);
  EXPECT_EQ(s.baudRate, 19200u);
  EXPECT_EQ(s.clusterSize, 16);
  EXPECT_TRUE(s.xtoAuto);
  EXPECT_FALSE(s.dtrState);
  EXPECT_EQ(s.xonChar, 'A');
  EXPECT_EQ(Decode({}), serial::PortSettings{});  // first start: all defaults
}

}  // namespace
