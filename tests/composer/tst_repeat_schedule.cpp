// The repeat's slots on a clock the test moves: slot times, late and missed slots, the wait for
// a lost line and the resumption, and the counts.
#include "composer/RepeatSchedule.h"

#include <QtTest>

#include <cstdint>

namespace {

// NowMs gives the 32-bit reading the schedule sees, while now stays a 64-bit count from the start
// of the run. Slot times in the tests are therefore the same whatever base is, even where the
// 32-bit sum wraps round to zero.
class TestClock : public serial::Clock {
 public:
  uint32_t NowMs() override { return base + uint32_t(now); }
  uint32_t base = 0;
  uint64_t now = 0;
};

// A span of the test's time, [from, to).
struct Span {
  // The default, like a row's 0 to 0, is empty: Holds is false for every t, so that condition
  // never arises.
  uint64_t from = 0, to = 0;
  bool Holds(uint64_t t) const { return t >= from && t < to; }
};

struct Trace {
  QList<quint64> sends;
  // Counts the looks that reported a loss, not the time the line was away.
  int lostTold = 0;
  // Stays false if Run stops at its horizon or guard, so a repeat that never finishes can be told
  // from one that does.
  bool ended = false;
  quint64 endedAt = 0;
  RepeatSchedule::Counts counts;
};

// Runs a repeat looking when it asks, on a line lost or busy over spans; stalled: a span in
// which the caller cannot look (the GUI thread busy elsewhere).
Trace Run(uint32_t base, uint32_t interval, uint32_t count, Span lost, Span busy, Span stalled,
          uint64_t horizon) {
  TestClock clock;
  clock.base = base;
  RepeatSchedule schedule(clock);
  schedule.Start(interval, count);
  Trace trace;
  int64_t tag = 0;
  // The guard bounds the looks as well as the time, since a schedule that kept asking to be looked
  // at again after 0 ms would never reach the horizon.
  for (int guard = 0; guard < 1000000 && clock.now <= horizon; ++guard) {
    // The clock jumps to the end of the stall before the look, so slots that fell due meanwhile
    // are all found by one Tick.
    if (stalled.Holds(clock.now)) clock.now = stalled.to;
    const RepeatSchedule::Look look = schedule.Tick(!lost.Holds(clock.now), busy.Holds(clock.now));
    trace.lostTold += look.lineLost ? 1 : 0;
    // A send is recorded before the end is checked, so a look carrying both loses nothing.
    if (look.send) {
      trace.sends += clock.now;
      // A new tag for each send lets the schedule tell its own packets apart.
      schedule.Sent(++tag);
    }
    if (look.ended) {
      trace.ended = true;
      trace.endedAt = clock.now;
      break;
    }
    // After a send the clock stands still and the schedule is asked again at the same moment; only
    // a look without a send moves time on.
    if (!look.send) clock.now += look.nextLookMs;
  }
  trace.counts = schedule.Count();
  return trace;
}

QList<quint64> Every(quint64 from, quint64 step, int n) {
  QList<quint64> times;
  for (int i = 0; i < n; ++i) times += from + step * quint64(i);
  return times;
}

}  // namespace

class TestRepeatSchedule : public QObject {
  Q_OBJECT
 private slots:
  void slotTimes_data();
  void slotTimes();
  void untilStopped();
  void failedWriteIsNotCounted();
  void eachLossToldOnce();
  void intervalKeptInRange();
  void countWords();
};

void TestRepeatSchedule::slotTimes_data() {
  // Column types must match exactly what the rows stream in and what QFETCH names, hence the u and
  // ull suffixes below.
  QTest::addColumn<uint>("base");
  QTest::addColumn<uint>("interval");
  QTest::addColumn<uint>("count");
  QTest::addColumn<quint64>("lostFrom");
  QTest::addColumn<quint64>("lostTo");
  QTest::addColumn<quint64>("busyFrom");
  QTest::addColumn<quint64>("busyTo");
  QTest::addColumn<quint64>("stallFrom");
  QTest::addColumn<quint64>("stallTo");
  QTest::addColumn<QList<quint64>>("sends");
  QTest::addColumn<uint>("sent");
  QTest::addColumn<uint>("late");
  QTest::addColumn<uint>("missed");
  QTest::addColumn<int>("lostTold");

  QTest::newRow("on time") << 0u << 100u << 5u << 0ull << 0ull << 0ull << 0ull << 0ull << 0ull
                           << Every(0, 100, 5) << 5u << 0u << 0u << 0;
  QTest::newRow("1000 at 100 ms end within one interval of 100 s")
      << 7u << 100u << 1000u << 0ull << 0ull << 0ull << 0ull << 0ull << 0ull << Every(0, 100, 1000)
      << 1000u << 0u << 0u << 0;
  // 0xFFFFFF00 is 256 ms short of the wrap, so the reading passes zero between the slots at 200
  // and 300.
  QTest::newRow("clock wraps") << uint32_t(0xFFFFFF00u) << 100u << 5u << 0ull << 0ull << 0ull
                               << 0ull << 0ull << 0ull << Every(0, 100, 5) << 5u << 0u << 0u << 0;
  QTest::newRow("a send under way: late, the next on its slot")
      << 0u << 100u << 5u << 0ull << 0ull << 95ull << 130ull << 0ull << 0ull
      << QList<quint64>{0, 130, 200, 300, 400} << 5u << 1u << 0u << 0;
  // Slots 100, 200 and 300 all fall due while the line is busy. One packet goes at 330 and counts
  // as late, two are missed, and 400 is on time.
  QTest::newRow("held over two slots: one waits, the others missed")
      << 0u << 100u << 5u << 0ull << 0ull << 95ull << 330ull << 0ull << 0ull
      << QList<quint64>{0, 330, 400} << 3u << 1u << 2u << 0;
  QTest::newRow("line lost: slots missed, on at the next slot after its return")
      << 0u << 100u << 5u << 150ull << 350ull << 0ull << 0ull << 0ull << 0ull
      << QList<quint64>{0, 100, 400} << 3u << 0u << 2u << 1;
  // Slot 100 is still held by the busy line when the loss begins at 120, so it is dropped along
  // with slot 200, and sending resumes at 300.
  QTest::newRow("lost while one waits: that one missed too")
      << 0u << 100u << 5u << 120ull << 250ull << 95ull << 130ull << 0ull << 0ull
      << QList<quint64>{0, 300, 400} << 3u << 0u << 2u << 1;
  QTest::newRow("lost at the last slot: the repeat ends")
      << 0u << 100u << 5u << 350ull << 10000ull << 0ull << 0ull << 0ull << 0ull << Every(0, 100, 4)
      << 4u << 0u << 1u << 1;
  // Slots 200, 300 and 400 come due during the stall. The one for 400 goes at 420 yet late stays
  // 0: here late counts waiting for a busy line, not a caller that looked late.
  QTest::newRow("a stalled caller: the newest slot goes, older ones missed")
      << 0u << 100u << 5u << 0ull << 0ull << 0ull << 0ull << 150ull << 420ull
      << QList<quint64>{0, 100, 420} << 3u << 0u << 2u << 0;
}

void TestRepeatSchedule::slotTimes() {
  QFETCH(uint, base);
  QFETCH(uint, interval);
  QFETCH(uint, count);
  QFETCH(quint64, lostFrom);
  QFETCH(quint64, lostTo);
  QFETCH(quint64, busyFrom);
  QFETCH(quint64, busyTo);
  QFETCH(quint64, stallFrom);
  QFETCH(quint64, stallTo);
  QFETCH(QList<quint64>, sends);
  QFETCH(uint, sent);
  QFETCH(uint, late);
  QFETCH(uint, missed);
  QFETCH(int, lostTold);

  // The horizon is far beyond the longest row, whose last slot is at 99,900 ms, so a finished
  // trace was ended by the schedule itself.
  const Trace trace = Run(base, interval, count, {lostFrom, lostTo}, {busyFrom, busyTo},
                          {stallFrom, stallTo}, 10'000'000);
  QCOMPARE(trace.sends, sends);
  QCOMPARE(trace.counts.sent, sent);
  QCOMPARE(trace.counts.late, late);
  QCOMPARE(trace.counts.missed, missed);
  QCOMPARE(trace.lostTold, lostTold);
  QVERIFY(trace.ended);
  // Every slot is accounted for once.
  QCOMPARE(trace.counts.sent + trace.counts.missed, count);
  // It ends with its last slot (or the send that waited for it), never an interval later.
  QVERIFY(trace.endedAt < quint64(interval) * count);
}

void TestRepeatSchedule::untilStopped() {
  TestClock clock;
  RepeatSchedule schedule(clock);
  // A count of 0 sets no limit, so only Stop ends this repeat.
  schedule.Start(250, 0);
  int sends = 0;
  while (clock.now <= 10'000) {
    const RepeatSchedule::Look look = schedule.Tick(true, false);
    QVERIFY(!look.ended);
    if (look.send) {
      ++sends;
      schedule.Sent(sends);
      continue;
    }
    // This loop has no guard, so a wait of 0 without a send would spin forever; the check fails
    // the test instead.
    QVERIFY(look.nextLookMs > 0);
    clock.now += look.nextLookMs;
  }
  // Both ends count: 10,000 / 250 is 40 intervals, which makes 41 slots from 0 to 10,000.
  QCOMPARE(sends, 41);
  schedule.Stop();
  QVERIFY(!schedule.Running());
  QVERIFY(!schedule.Tick(true, false).send);
  // Stop keeps the counts, so they can still be read afterwards.
  QCOMPARE(schedule.Count().sent, 41u);
  QVERIFY(!schedule.Complete());
}

void TestRepeatSchedule::failedWriteIsNotCounted() {
  TestClock clock;
  RepeatSchedule schedule(clock);
  schedule.Start(100, 2);
  QVERIFY(schedule.Tick(true, false).send);
  schedule.Sent(7);
  // Another send's failure (the operator's extra packet) is not the repeat's.
  schedule.WriteFailed(6);
  QCOMPARE(schedule.Count().sent, 1u);
  // The tag matches the one given to Sent, so the packet moves from sent to missed and the two
  // still add up to the slots used.
  schedule.WriteFailed(7);
  QCOMPARE(schedule.Count().sent, 0u);
  QCOMPARE(schedule.Count().missed, 1u);
  // Told twice, counted once.
  schedule.WriteFailed(7);
  QCOMPARE(schedule.Count().missed, 1u);

  clock.now = 100;
  const RepeatSchedule::Look look = schedule.Tick(true, false);
  QVERIFY(look.send);
  // Refused at once: the line went between the look and the send.
  schedule.NotSent();
  // Both slots are now spent, so the repeat ends on this look although the line is gone and
  // nothing was delivered.
  QVERIFY(schedule.Tick(false, false).ended);
  QCOMPARE(schedule.Count().sent, 0u);
  QCOMPARE(schedule.Count().missed, 2u);
  QVERIFY(!schedule.Complete());
}

void TestRepeatSchedule::eachLossToldOnce() {
  TestClock clock;
  RepeatSchedule schedule(clock);
  schedule.Start(10, 0);
  int told = 0;
  // Lost, back, lost again: two waits told, whatever the looks in between.
  for (uint64_t t = 0; t < 600; t += 5) {
    clock.now = t;
    const bool open = t < 100 || (t >= 300 && t < 400);
    const RepeatSchedule::Look look = schedule.Tick(open, false);
    told += look.lineLost ? 1 : 0;
    if (look.send) schedule.Sent(int64_t(t));
  }
  QCOMPARE(told, 2);
}

void TestRepeatSchedule::intervalKeptInRange() {
  TestClock clock;
  RepeatSchedule schedule(clock);
  schedule.Start(1, 3);
  QCOMPARE(schedule.IntervalMs(), RepeatSchedule::kMinIntervalMs);
  // Starting again without a Stop is allowed and replaces the interval.
  schedule.Start(RepeatSchedule::kMaxIntervalMs + 1, 3);
  QCOMPARE(schedule.IntervalMs(), RepeatSchedule::kMaxIntervalMs);
}

void TestRepeatSchedule::countWords() {
  // The braces hold sent, late and missed in that order. The text is decoded as UTF-8, so
  // RepeatCountWords must return its Polish letters in that encoding.
  QCOMPARE(QString::fromStdString(RepeatCountWords({37, 0, 0}, 100)),
           QStringLiteral("wysłano 37 z 100, spóźnione 0, pominięte 0"));
  // With a total of 0, the unlimited repeat, the "z 100" part is left out.
  QCOMPARE(QString::fromStdString(RepeatCountWords({5, 1, 2}, 0)),
           QStringLiteral("wysłano 5, spóźnione 1, pominięte 2"));
}

// No application object is created; the tests need no event loop because they move the clock by
// hand.
QTEST_APPLESS_MAIN(TestRepeatSchedule)
#include "tst_repeat_schedule.moc"
