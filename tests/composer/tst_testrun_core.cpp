// The display test runs' rules without widgets: the built-in patterns, the sequence file and the
// run itself on a clock the test moves.
#include <QtTest>

#include <string>

#include "composer/Patterns.h"
#include "composer/Sequence.h"
#include "composer/TestRun.h"
#include "protocol/FrameReader.h"

namespace {

QByteArray Bytes(const std::string& s) {
  return QByteArray(s.data(), qsizetype(s.size()));
}

// What a display with the framing's settings reads in each frame: "step: address dots
// attribute "data"", "-" for a field left out.
QStringList AsRead(const std::vector<PatternFrame>& frames, const protocol::FrameFields& framing) {
  protocol::ExpectedFormat format;
  format.startOn = framing.startOn;
  format.start = uint8_t(std::stoi(framing.start, nullptr, 16));
  format.addressOn = framing.addressOn;
  format.address = 0x00;
  format.chain = 256;
  format.dotOn = framing.dotOn;
  format.attributeOn = framing.attributeOn;
  format.crlf = framing.crlf;
  format.end = uint8_t(std::stoi(framing.end, nullptr, 16));
  auto hex = [](const std::optional<uint8_t>& v) {
    return v ? QString::asprintf("%02X", *v) : QStringLiteral("-");
  };
  QStringList read;
  for (const PatternFrame& frame : frames) {
    const std::vector<protocol::ReadFrame> got = protocol::ReadAll(frame.wire, format);
    if (got.size() != 1 || !got[0].Taken()) {
      read << QString::fromStdString(frame.step) + ": not taken";
      continue;
    }
    read << QStringLiteral("%1: %2 %3 %4 \"%5\"")
                .arg(QString::fromStdString(frame.step), hex(got[0].address), hex(got[0].dots),
                     hex(got[0].attribute), QString::fromLatin1(Bytes(got[0].data)));
  }
  return read;
}

protocol::FrameFields Framing(const QString& which) {
  protocol::FrameFields f;
  f.data = "composer's own";  // never sent by a pattern
  f.dot = "44";
  f.attribute = "11111111";
  if (which == "crlf") f.crlf = true;
  if (which == "other markers") {
    f.start = "1B";
    f.end = "0D";
  }
  if (which == "no dot or attribute") f.dotOn = f.attributeOn = false;
  if (which == "no start") f.startOn = false;
  return f;
}

}  // namespace

class TestTestRunCore : public QObject {
  Q_OBJECT
 private slots:
  void patterns_data();
  void patterns();
  void patternFraming_data();
  void patternFraming();
  void sequenceRead_data();
  void sequenceRead();
  void sequenceRefused_data();
  void sequenceRefused();
  void sequenceWrittenReadsBack();
  void planOrder();
  void runTimes_data();
  void runTimes();
  void runReplies();
  void runLineLost();
  void runPauseStopAndFailures();
  void summary();
};

void TestTestRunCore::patterns_data() {
  QTest::addColumn<int>("pattern");
  QTest::addColumn<int>("digits");
  QTest::addColumn<int>("address");
  QTest::addColumn<QStringList>("read");
  QTest::newRow("all lit") << int(Pattern::kAllLit) << 8 << 0x01
                           << QStringList{"wszystko: 01 FF 00 \"88888888\""};
  QTest::newRow("each digit, 4") << int(Pattern::kEachDigit) << 4 << 0x02
                                 << QStringList{
                                        "cyfra 1: 02 00 00 \"8   \"", "cyfra 2: 02 00 00 \" 8  \"",
                                        "cyfra 3: 02 00 00 \"  8 \"", "cyfra 4: 02 00 00 \"   8\""};
  QTest::newRow("each dot") << int(Pattern::kEachDot) << 2 << 0x00
                            << QStringList{
                                   "kropka 01: 00 01 00 \"  \"", "kropka 02: 00 02 00 \"  \"",
                                   "kropka 04: 00 04 00 \"  \"", "kropka 08: 00 08 00 \"  \"",
                                   "kropka 10: 00 10 00 \"  \"", "kropka 20: 00 20 00 \"  \"",
                                   "kropka 40: 00 40 00 \"  \"", "kropka 80: 00 80 00 \"  \"",
                                   "kropka F0: 00 F0 00 \"  \""};
  QStringList numerals;
  for (int i = 0; i <= 9; ++i) numerals << QStringLiteral("cyfry %1: 0A 00 00 \"%1%1%1\"").arg(i);
  QTest::newRow("each numeral, 3") << int(Pattern::kEachNumeral) << 3 << 0x0A << numerals;
  QTest::newRow("attributes") << int(Pattern::kAttributes) << 8 << 0x07
                              << QStringList{"miganie: 07 00 01 \"88888888\"",
                                             "wygaszenie: 07 00 40 \"88888888\"",
                                             "jasność 00: 07 00 00 \"88888888\"",
                                             "jasność 01: 07 00 02 \"88888888\"",
                                             "jasność 10: 07 00 04 \"88888888\"",
                                             "jasność 11: 07 00 06 \"88888888\""};
  QTest::newRow("blank") << int(Pattern::kBlank) << 8 << 0xFF
                         << QStringList{"wygaszony: FF 00 00 \"        \""};
  QTest::newRow("identify") << int(Pattern::kIdentify) << 8 << 0x0A
                            << QStringList{"adres: 0A 00 00 \"      0A\""};
  QTest::newRow("identify, 16") << int(Pattern::kIdentify) << 16 << 0xB7
                                << QStringList{"adres: B7 00 00 \"              B7\""};
  QTest::newRow("identify, one digit")
      << int(Pattern::kIdentify) << 1 << 0xB7 << QStringList{"adres: B7 00 00 \"7\""};
}

// Each pattern's frames as a display of all addresses reads them: the composer's own data, dot
// and attribute never go out, the pattern's do.
void TestTestRunCore::patterns() {
  QFETCH(int, pattern);
  QFETCH(int, digits);
  QFETCH(int, address);
  QFETCH(QStringList, read);
  const protocol::FrameFields framing = Framing({});
  QCOMPARE(AsRead(PatternFrames(Pattern(pattern), framing, digits, uint8_t(address)), framing),
           read);
}

void TestTestRunCore::patternFraming_data() {
  QTest::addColumn<QString>("framing");
  QTest::addColumn<QByteArray>("wire");
  QTest::newRow("defaults") << ""
                            << QByteArray(
                                   "\x02"
                                   "0A0000      0A\x03");
  QTest::newRow("crlf") << "crlf"
                        << QByteArray(
                               "\x02"
                               "0A0000      0A\r\n");
  QTest::newRow("other markers") << "other markers"
                                 << QByteArray(
                                        "\x1B"
                                        "0A0000      0A\x0D");
  QTest::newRow("no dot or attribute") << "no dot or attribute"
                                       << QByteArray(
                                              "\x02"
                                              "0A      0A\x03");
  QTest::newRow("no start") << "no start" << QByteArray("0A0000      0A\x03");
}

// The composer's framing is kept: markers, CR LF, the boxes switched on; every pattern's every
// frame is read as sent by a display set as the composer is.
void TestTestRunCore::patternFraming() {
  QFETCH(QString, framing);
  QFETCH(QByteArray, wire);
  const protocol::FrameFields fields = Framing(framing);
  const std::vector<PatternFrame> identify = PatternFrames(Pattern::kIdentify, fields, 8, 0x0A);
  QCOMPARE(identify.size(), std::size_t(1));
  QCOMPARE(Bytes(identify[0].wire), wire);
  for (Pattern pattern : kPatterns)
    for (const QString& read : AsRead(PatternFrames(pattern, fields, 8, 0x0A), fields))
      QVERIFY2(!read.endsWith("not taken"), qPrintable(read));
}

void TestTestRunCore::sequenceRead_data() {
  QTest::addColumn<QByteArray>("file");
  QTest::addColumn<QStringList>("steps");  // "wait|packet|wire as hex"
  QTest::newRow("the README's example")
      << QByteArray(
             "# display 01 shows 1234 for half a second, then 02 shows its address, "
             "blinking\n"
             "500 $020100001234$03\n"
             "1000 $0202000102$03\n"
             "# a frame ending in CR LF, with a Polish letter in the data\n"
             "250 $02030000Łódź$0D$0A\n")
      << QStringList{"500|$020100001234$03|02 30 31 30 30 30 30 31 32 33 34 03",
                     "1000|$0202000102$03|02 30 32 30 30 30 31 30 32 03",
                     "250|$02030000Łódź$0D$0A|02 30 33 30 30 30 30 A3 F3 64 9F 0D 0A"};
  QTest::newRow("blank lines") << QByteArray("\n5 x\n\n\t\n6 y\n")
                               << QStringList{"5|x|78", "6|y|79"};
  QTest::newRow("CR LF, a byte order mark, no last line end, spaces kept")
      << QByteArray(
             "\xEF\xBB\xBF"
             "0 a \r\n"
             "   \r\n"
             "#x\r\n"
             "10  b")
      << QStringList{"0|a |61 20", "10| b|20 62"};
  QTest::newRow("Polish letters in code page 1250")
      << QByteArray("1 Łódź$0D$0A\n") << QStringList{"1|Łódź$0D$0A|A3 F3 64 9F 0D 0A"};
  QTest::newRow("a $ without two hex digits stays")
      << QByteArray("3600000 $4$\n") << QStringList{"3600000|$4$|24 34 24"};
  QTest::newRow("only comments") << QByteArray("# nothing\n\n") << QStringList{};
}

void TestTestRunCore::sequenceRead() {
  QFETCH(QByteArray, file);
  QFETCH(QStringList, steps);
  const SequenceRead read = ReadSequence(file.toStdString());
  QCOMPARE(QString::fromStdString(read.error), QString());
  QCOMPARE(read.errorLine, std::size_t(0));
  QStringList got;
  for (const SequenceStep& step : read.steps)
    got << QString::number(step.waitMs) + "|" + QString::fromStdString(step.packet) + "|" +
               QString::fromLatin1(Bytes(StepWire(step)).toHex(' ').toUpper());
  QCOMPARE(got, steps);
}

void TestTestRunCore::sequenceRefused_data() {
  QTest::addColumn<QByteArray>("file");
  QTest::addColumn<int>("line");
  QTest::addColumn<QString>("why");
  const QByteArray good = "100 $020000001234$03\n# c\n";
  QTest::newRow("no wait") << good + "$02000000$03\n"
                           << 3 << "wiersz nie zaczyna się czasem oczekiwania w milisekundach";
  QTest::newRow("indented") << good + " 100 x\n"
                            << 3 << "wiersz nie zaczyna się czasem oczekiwania w milisekundach";
  QTest::newRow("negative wait") << good + "-5 x\n"
                                 << 3
                                 << "wiersz nie zaczyna się czasem oczekiwania w milisekundach";
  QTest::newRow("wait with a unit")
      << good + "100ms x\n"
      << 3 << "po czasie oczekiwania musi być jedna spacja, potem pakiet";
  QTest::newRow("a tab after the wait")
      << good + "100\tx\n"
      << 3 << "po czasie oczekiwania musi być jedna spacja, potem pakiet";
  QTest::newRow("wait alone") << good + "100\n" << 3 << "brak pakietu po czasie oczekiwania";
  QTest::newRow("wait and a space") << good + "100 \r\n"
                                    << 3 << "brak pakietu po czasie oczekiwania";
  QTest::newRow("wait over an hour") << good + "3600001 x\n"
                                     << 3 << "czas oczekiwania poza zakresem 0-3600000 ms";
  QTest::newRow("wait past 64 bits") << good + "99999999999999999999999 x\n"
                                     << 3 << "czas oczekiwania poza zakresem 0-3600000 ms";
  QTest::newRow("a lone CR") << good + "100 a\rb\n"
                             << 3 << "znak CR lub LF w pakiecie (zapisz go jako $0D lub $0A)";
  QTest::newRow("not UTF-8") << QByteArray("100 \xB3\xF3\n") << 1
                             << "pakiet nie jest tekstem UTF-8";
  QTest::newRow("UTF-8 cut short") << good + "100 a\xC5\n" << 3 << "pakiet nie jest tekstem UTF-8";
  QTest::newRow("overlong UTF-8") << good + "100 \xC0\xAF\n"
                                  << 3 << "pakiet nie jest tekstem UTF-8";
  QTest::newRow("outside code page 1250") << good + "100 日本\n"
                                          << 3 << "w pakiecie jest znak spoza strony kodowej 1250";
  QTest::newRow("the last line bad, without its end")
      << good + "\n\n100 ok\n5" << 6 << "brak pakietu po czasie oczekiwania";
}

// Refused with the first bad line's number and why, and no step kept.
void TestTestRunCore::sequenceRefused() {
  QFETCH(QByteArray, file);
  QFETCH(int, line);
  QFETCH(QString, why);
  const SequenceRead read = ReadSequence(file.toStdString());
  QCOMPARE(QString::fromStdString(read.error), why);
  QCOMPARE(read.errorLine, std::size_t(line));
  QVERIFY(read.steps.empty());
}

void TestTestRunCore::sequenceWrittenReadsBack() {
  const std::vector<SequenceStep> steps = {{0, "$020100001234$03"},
                                           {3600000, " spacje na brzegach "},
                                           {7, "#nie komentarz"},
                                           {12, "zażółć gęślą jaźń $ $$ \t"}};
  for (const SequenceStep& step : steps) QCOMPARE(StepProblem(step), std::string());
  const std::string text = SequenceText(steps);
  const SequenceRead read = ReadSequence(text);
  QCOMPARE(QString::fromStdString(read.error), QString());
  QVERIFY(read.steps == steps);
  QVERIFY(text.starts_with("#"));
}

namespace {

class ManualClock : public serial::Clock {
 public:
  uint32_t NowMs() override { return now; }
  uint32_t now = 0xFFFFF000u;  // wraps during the run
};

// A run on a line the test plays: each send is logged with the moment it went, and its write
// ends writeMs later (by hand when negative).
struct Harness {
  explicit Harness(std::vector<RunStep> plan, RunSettings settings = {})
      : run(std::move(plan), settings, clock, [this](const RunStep& step) {
          log << QStringLiteral("%1 %2").arg(Ms()).arg(QString::fromStdString(step.label));
          if (block == serial::SendBlock::kNone && writeMs >= 0) writeEndsAt = Ms() + writeMs;
          return TestRun::Sent{block, ++tag};
        }) {}
  int64_t Ms() const { return int64_t(uint32_t(clock.now - 0xFFFFF000u)); }
  // Moves the clock a millisecond at a time, ending writes when due and polling at each, as
  // the window's news and timers may; a poll that acts when NextDueMs said nothing was due, or
  // does nothing when it said something was, is marked (a timer would fire late, or spin).
  void Advance(int64_t ms) {
    for (int64_t i = 0; i < ms; ++i) {
      clock.now += 1;
      if (writeEndsAt >= 0 && Ms() >= writeEndsAt) {
        writeEndsAt = -1;
        run.WriteEnded();
      }
      const int64_t due = run.NextDueMs();
      const qsizetype sends = log.size();
      const int timeouts = run.Summary()[0].timeouts;
      const TestRun::State state = run.CurrentState();
      run.Poll();
      const bool acted = log.size() != sends || run.Summary()[0].timeouts != timeouts ||
                         run.CurrentState() != state;
      if (acted != (due == 0)) foretoldWrong = true;
    }
  }
  ManualClock clock;
  serial::SendBlock block = serial::SendBlock::kNone;
  int64_t writeMs = 10;
  int64_t writeEndsAt = -1;
  int64_t tag = 0;
  QStringList log;
  bool foretoldWrong = false;
  TestRun run;
};

std::vector<RunStep> Steps(std::initializer_list<int64_t> stepMs) {
  std::vector<RunStep> plan;
  for (int64_t ms : stepMs)
    plan.push_back({"01", "p", "s" + std::to_string(plan.size() + 1), "x", ms});
  return plan;
}

}  // namespace

// The chain shows each frame of a pattern before the next frame; the summary has a row per
// address and pattern, in the plan's order.
void TestTestRunCore::planOrder() {
  const protocol::FrameFields framing;
  const std::vector<RunStep> plan =
      PatternPlan({Pattern::kIdentify, Pattern::kAttributes}, framing, 8, 0x09, 0x0B, 250);
  QStringList order;
  for (const RunStep& step : plan) order << QString::fromStdString(step.address + " " + step.label);
  QCOMPARE(order.mid(0, 6), (QStringList{"09 adres", "0A adres", "0B adres", "09 miganie",
                                         "0A miganie", "0B miganie"}));
  QCOMPARE(order.size(), 3 + 3 * 6);
  QCOMPARE(Bytes(plan[1].wire), QByteArray("\x02"
                                           "0A0000      0A\x03"));
  QCOMPARE(plan[1].stepMs, int64_t(250));
  ManualClock clock;
  TestRun run(plan, {}, clock, [](const RunStep&) { return TestRun::Sent{}; });
  QStringList rows;
  for (const RunTally& t : run.Summary())
    rows << QString::fromStdString(t.address + " " + t.pattern);
  QCOMPARE(rows, (QStringList{"09 identyfikacja", "0A identyfikacja", "0B identyfikacja",
                              "09 atrybuty", "0A atrybuty", "0B atrybuty"}));

  const std::vector<RunStep> sequence = SequencePlan({{500, "$02A$03"}, {20, "b"}});
  QCOMPARE(sequence.size(), std::size_t(2));
  QCOMPARE(QString::fromStdString(sequence[0].pattern), QStringLiteral("krok 1"));
  QCOMPARE(Bytes(sequence[0].wire), QByteArray("\x02"
                                               "A\x03"));
  QCOMPARE(sequence[1].stepMs, int64_t(20));
}

void TestTestRunCore::runTimes_data() {
  QTest::addColumn<int>("rounds");
  QTest::addColumn<int>("gap");
  QTest::addColumn<int>("writeMs");
  QTest::addColumn<QStringList>("sends");
  QTest::newRow("step times") << 1 << 0 << 10 << QStringList{"0 s1", "100 s2", "300 s3"};
  QTest::newRow("two rounds") << 2 << 0 << 10 << QStringList{"0 s1",   "100 s2", "300 s3",
                                                             "350 s1", "450 s2", "650 s3"};
  QTest::newRow("a gap shorter than the steps")
      << 1 << 40 << 10 << QStringList{"0 s1", "100 s2", "300 s3"};
  // Each write takes 80 ms: the next goes 60 ms after its end at the earliest.
  QTest::newRow("a gap longer than the steps")
      << 1 << 60 << 80 << QStringList{"0 s1", "140 s2", "340 s3"};
  QTest::newRow("a write longer than the step")
      << 1 << 0 << 150 << QStringList{"0 s1", "150 s2", "350 s3"};
}

// Steps go at their step times from their sends, never before the last write has ended and the
// gap after it has passed; the run ends when the last write does.
void TestTestRunCore::runTimes() {
  QFETCH(int, rounds);
  QFETCH(int, gap);
  QFETCH(int, writeMs);
  QFETCH(QStringList, sends);
  RunSettings settings;
  settings.rounds = rounds;
  settings.minGapMs = gap;
  Harness h(Steps({100, 200, 50}), settings);
  h.writeMs = writeMs;
  h.run.Start();
  h.Advance(5000);
  QCOMPARE(h.log, sends);
  QVERIFY(!h.foretoldWrong);
  QCOMPARE(h.run.CurrentState(), TestRun::State::kDone);
  QCOMPARE(h.run.StepsDone(), std::size_t(sends.size()));
  QCOMPARE(h.run.StepsTotal(), std::size_t(sends.size()));
  QCOMPARE(h.run.Summary()[0].sent, int(sends.size()));
  QVERIFY(h.run.AllAnswered());
}

// A cluster after a write's end and no later than the time-out is its reply, timed from the end;
// one during the write or after the time-out is none; the next step waits for the reply or the
// time-out.
void TestTestRunCore::runReplies() {
  RunSettings settings;
  settings.awaitReplies = true;
  Harness h(Steps({100, 100, 100, 100}), settings);
  h.run.Start();
  h.Advance(40);
  h.run.Received(false);
  h.Advance(575);  // s2 unanswered: s3 goes once its time-out has passed
  QCOMPARE(h.log.last(), QStringLiteral("611 s3"));
  h.run.Received(false);  // during s3's write
  h.Advance(506);
  h.run.Received(true);  // at s3's time-out, with a line error
  h.Advance(19);
  h.run.Received(false);
  QCOMPARE(h.log, (QStringList{"0 s1", "100 s2", "611 s3", "1121 s4"}));
  QVERIFY(!h.foretoldWrong);
  QCOMPARE(h.run.CurrentState(), TestRun::State::kDone);
  h.run.Received(false);
  const RunTally& t = h.run.Summary()[0];
  QCOMPARE(t.sent, 4);
  QCOMPARE(t.replies, 3);
  QCOMPARE(t.timeouts, 1);
  QCOMPARE(t.errors, 1);
  QCOMPARE(t.replyMs, (std::vector<int64_t>{30, 500, 9}));
  QVERIFY(!h.run.AllAnswered());
}

// A lost line holds the run, nothing counted; the step due goes as soon as the same device is
// back, whether the loss was told by the port or found by a send.
void TestTestRunCore::runLineLost() {
  Harness h(Steps({100, 100, 100, 100}));
  h.run.Start();
  h.Advance(50);
  h.run.LineLost();
  QCOMPARE(h.run.NextDueMs(), int64_t(-1));
  h.Advance(500);
  QCOMPARE(h.log, QStringList{"0 s1"});
  h.run.LineBack();
  h.Advance(95);
  h.block = serial::SendBlock::kLost;
  h.Advance(10);  // s3's send finds the line gone
  QCOMPARE(h.run.CurrentState(), TestRun::State::kLineLost);
  h.block = serial::SendBlock::kNone;
  h.Advance(100);
  QCOMPARE(h.log.size(), 3);
  h.run.LineBack();
  h.Advance(1000);
  QCOMPARE(h.log, (QStringList{"0 s1", "550 s2", "650 s3", "755 s3", "855 s4"}));
  QVERIFY(!h.foretoldWrong);
  QCOMPARE(h.run.CurrentState(), TestRun::State::kDone);
  QCOMPARE(h.run.Summary()[0].sent, 4);
  QCOMPARE(h.run.Summary()[0].notSent, 0);
  QVERIFY(h.run.AllAnswered());
}

// Paused, nothing goes; resumed, the step due goes at once. A write that failed, and a send to
// a closed port, count as not sent; a busy line is tried again; a stop ends a run without end.
void TestTestRunCore::runPauseStopAndFailures() {
  RunSettings settings;
  settings.rounds = 0;
  Harness h(Steps({100, 100, 100, 100}), settings);
  QCOMPARE(h.run.ElapsedMs(), int64_t(0));
  h.run.Start();
  h.Advance(50);
  h.run.Pause();
  QCOMPARE(h.run.CurrentState(), TestRun::State::kPaused);
  h.Advance(500);
  h.run.Resume();
  h.Advance(105);
  h.run.WriteFailed(h.tag);  // s3's
  h.block = serial::SendBlock::kWriting;
  h.Advance(100);
  h.block = serial::SendBlock::kClosed;
  h.Advance(110);
  QCOMPARE(h.run.Round(), 2);
  QCOMPARE(h.run.StepsTotal(), std::size_t(0));
  QCOMPARE(h.run.RemainingMs(), int64_t(-1));
  QCOMPARE(h.run.ElapsedMs(), int64_t(865));
  h.run.Stop();
  QCOMPARE(h.run.CurrentState(), TestRun::State::kStopped);
  h.Advance(1000);
  QCOMPARE(h.log, (QStringList{"0 s1", "550 s2", "650 s3", "750 s4", "760 s4", "860 s1"}));
  QVERIFY(!h.foretoldWrong);
  QCOMPARE(h.run.Summary()[0].sent, 2);
  QCOMPARE(h.run.Summary()[0].notSent, 3);
  QVERIFY(!h.run.AllAnswered());
}

void TestTestRunCore::summary() {
  std::vector<RunTally> rows = {
      {"01", "wszystko zapalone", 3, 0, 3, 0, 1, {12, 9, 30}},
      {"02", "wszystko zapalone", 3, 1, 2, 1, 0, {10, 13}},
      {"", "krok 1", 1, 0, 0, 1, 0, {}},
      {"", "a,\"b\"", 0, 0, 0, 0, 0, {}},
  };
  QCOMPARE(QString::fromStdString(SummaryCsv(rows)),
           QStringLiteral("address,pattern,sent,not_sent,replies,timeouts,errors,median_ms\n"
                          "01,wszystko zapalone,3,0,3,0,1,12\n"
                          "02,wszystko zapalone,3,1,2,1,0,11.5\n"
                          ",krok 1,1,0,0,1,0,\n"
                          ",\"a,\"\"b\"\"\",0,0,0,0,0,\n"));
  rows.pop_back();
  QStringList lines;
  for (const std::string& line : SummaryLines(rows)) lines << QString::fromStdString(line);
  QCOMPARE(lines, (QStringList{
                      "adres 01, wszystko zapalone: wysłano 3, nie wysłano 0, odpowiedzi 3, "
                      "bez odpowiedzi 0, z błędami 1, mediana 12 ms",
                      "adres 02, wszystko zapalone: wysłano 3, nie wysłano 1, odpowiedzi 2, "
                      "bez odpowiedzi 1, z błędami 0, mediana 11.5 ms",
                      "krok 1: wysłano 1, nie wysłano 0, odpowiedzi 0, bez odpowiedzi 1, z "
                      "błędami 0",
                      "razem: wysłano 7, nie wysłano 1, odpowiedzi 5, bez odpowiedzi 2, z "
                      "błędami 1, mediana 12 ms",
                  }));
}

QTEST_APPLESS_MAIN(TestTestRunCore)
#include "tst_testrun_core.moc"
