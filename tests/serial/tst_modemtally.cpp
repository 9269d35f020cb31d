// The status lines' changes summed into port lines, so a chattering line cannot flood the
// terminal.
#include <QtTest>

#include "common/QtText.h"
#include "serial/LampPulses.h"
#include "serial/ModemTally.h"

Q_DECLARE_METATYPE(std::vector<serial::ModemStatus>)

namespace {

// Both arrays run in the order CTS, DSR, DCD, RI. The changes are those since the look before, not
// a running total: the tally adds them up from look to look.
serial::ModemStatus Look(std::array<bool, 4> on, std::array<uint32_t, 4> changes) {
  serial::ModemStatus s;
  s.known = true;
  s.on = on;
  s.changes = changes;
  return s;
}

}  // namespace

class TestModemTally : public QObject {
  Q_OBJECT
 private slots:
  void flush_data();
  void flush();
  void cadence_data();
  void cadence();
  void lamps_data();
  void lamps();
};

// Each row feeds its looks to a fresh tally and flushes once; an empty list of lines also means
// that nothing may be pending.
void TestModemTally::flush_data() {
  QTest::addColumn<std::vector<serial::ModemStatus>>("looks");
  QTest::addColumn<QStringList>("lines");
  QTest::newRow("one change") << std::vector{Look({1, 0, 0, 0}, {1, 0, 0, 0})}
                              << QStringList{"CTS włączony"};
  // A chattering line between two flushes: one line with the sum and where it ended.
  QTest::newRow("burst") << std::vector{Look({1, 0, 0, 0}, {25, 0, 0, 0}),
                                        Look({0, 0, 0, 0}, {15, 0, 0, 0})}
                         << QStringList{"CTS zmienił się 40 razy, teraz wyłączony"};
  // The level is off in the look, so the level alone would hide the ring; the count of 2 tells of
  // it.
  QTest::newRow("a ring between two looks")
      << std::vector{Look({0, 0, 0, 0}, {0, 0, 0, 2})}
      << QStringList{"RI zmienił się 2 razy, teraz wyłączony"};
  // DCD changes in the first look and DSR in the second, yet DSR is written first: the order is
  // that of the array, not of time.
  QTest::newRow("each line its own, in order")
      << std::vector{Look({0, 1, 1, 0}, {0, 0, 1, 0}), Look({0, 0, 1, 0}, {0, 1, 0, 0})}
      << QStringList{"DSR wyłączony", "DCD włączony"};
  // The first look and a line that cannot tell say nothing.
  QTest::newRow("levels alone") << std::vector{Look({1, 1, 1, 1}, {0, 0, 0, 0})} << QStringList{};
  QTest::newRow("unknown") << std::vector{serial::ModemStatus{}} << QStringList{};
}

void TestModemTally::flush() {
  QFETCH(std::vector<serial::ModemStatus>, looks);
  QFETCH(QStringList, lines);
  serial::ModemTally tally;
  for (const auto& look : looks) tally.Add(look);
  // Asked before Flush, which empties the tally; Pending must foretell whether Flush has lines to
  // give.
  QCOMPARE(tally.Pending(), !lines.isEmpty());
  QStringList got;
  for (const std::string& line : tally.Flush()) got.append(FromCp1250(line));
  QCOMPARE(got, lines);
  // A flush takes the changes with it, so a second one must not write them again.
  QVERIFY(!tally.Pending());
  QVERIFY(tally.Flush().empty());
}

// Steps "MS look CHANGES ON" (a look: the changes and levels of CTS, DSR, DCD, RI), "MS due"
// (the summing timer came), "MS end" (the port closed or was lost); the lines each writes.
void TestModemTally::cadence_data() {
  QTest::addColumn<QStringList>("steps");
  QTest::addColumn<QStringList>("written");
  QTest::newRow("the first change at once")
      << QStringList{"0 look 1000 1000"} << QStringList{"0: CTS włączony"};
  // The line written at 0 starts an interval that ends at 400. The changes at 100 and 200 add up
  // to 2 meanwhile, and 399 is still too early.
  QTest::newRow("a burst summed until the interval passed")
      << QStringList{"0 look 1000 1000", "100 look 1000 0000", "200 look 1000 1000", "399 due",
                     "400 due"}
      << QStringList{"0: CTS włączony", "400: CTS zmienił się 2 razy, teraz włączony"};
  // Nothing waits at 400, so nothing is written and no new interval starts; the change at 700 need
  // not wait.
  QTest::newRow("after a quiet spell at once again")
      << QStringList{"0 look 1000 1000", "400 due", "700 look 0100 0100"}
      << QStringList{"0: CTS włączony", "700: DSR włączony"};
  // The second ring would wait until 400, but the end at 60 overrides the interval.
  QTest::newRow("the port's end writes what waits at once")
      << QStringList{"0 look 0001 0000", "50 look 0002 0000", "60 end"}
      << QStringList{"0: RI wyłączony", "60: RI zmienił się 2 razy, teraz wyłączony"};
  // The lines written at 400 start the next interval, so the change at 500 waits until 800 and 799
  // writes nothing.
  QTest::newRow("an interval counts from the lines last written")
      << QStringList{"0 look 1000 1000", "300 look 1000 0000",
                     "400 due",          "500 look 1000 1000",
                     "799 due",          "800 due"}
      << QStringList{"0: CTS włączony", "400: CTS wyłączony", "800: CTS włączony"};
}

void TestModemTally::cadence() {
  QFETCH(QStringList, steps);
  QFETCH(QStringList, written);
  serial::ModemTally tally;
  QStringList got;
  for (const QString& step : steps) {
    const QStringList part = step.split(u' ');
    const int64_t at = part[0].toLongLong();
    if (part[1] == u"look") {
      serial::ModemStatus s;
      s.known = true;
      for (int i = 0; i < 4; ++i) {
        // One digit stands for one line, so a step can give a line up to 9 changes.
        s.changes[size_t(i)] = uint32_t(part[2][i].digitValue());
        s.on[size_t(i)] = part[3][i] == u'1';
      }
      tally.Add(s);
    }
    // Asked after a look as well as after the timer, since a first change is written within the
    // step that brings it. The second argument is true at the end alone and makes Due write
    // regardless of the interval.
    for (const std::string& line : tally.Due(at, part[1] == u"end"))
      got << QString::number(at) + QStringLiteral(": ") + FromCp1250(line);
  }
  QCOMPARE(got, written);
  // With all changes written, no time for a further timer call may be left.
  QVERIFY(!tally.DueAt());
}

// A look at 0 ms with the lines' changes and levels; whether each lamp is lit at a later time.
void TestModemTally::lamps_data() {
  QTest::addColumn<bool>("known");
  QTest::addColumn<QString>("changes");
  QTest::addColumn<QString>("on");
  QTest::addColumn<int>("at");
  QTest::addColumn<QString>("lit");
  QTest::addColumn<int>("nextEnd");  // -1: no pulse holds a lamp
  QTest::newRow("levels as they are") << true << "0000"
                                      << "1010" << 0 << "1010" << -1;
  QTest::newRow("steady, long after") << true << "0000"
                                      << "1010" << 100000 << "1010" << -1;
  // A line that is off but has changed lights its lamp by a pulse, here from 0 until 200 ms.
  QTest::newRow("a ring between two looks") << true << "0002"
                                            << "0000" << 0 << "0001" << 200;
  QTest::newRow("still lit before its end") << true << "0002"
                                            << "0000" << 199 << "0001" << 200;
  // The end does not belong to the pulse: at 199 the lamp is lit, at 200 it is dark and no end
  // lies ahead.
  QTest::newRow("unlit at its end") << true << "0002"
                                    << "0000" << 200 << "0000" << -1;
  QTest::newRow("a line gone off shows the pulse") << true << "1000"
                                                   << "0000" << 50 << "1000" << 200;
  // An unknown status keeps the lamps dark, yet the look has started the pulses, so NextEnd still
  // gives 200.
  QTest::newRow("unknown: never lit") << false << "1111"
                                      << "1111" << 0 << "0000" << 200;
}

void TestModemTally::lamps() {
  QFETCH(bool, known);
  QFETCH(QString, changes);
  QFETCH(QString, on);
  QFETCH(int, at);
  QFETCH(QString, lit);
  QFETCH(int, nextEnd);
  serial::ModemStatus s;
  s.known = known;
  for (int i = 0; i < 4; ++i) {
    s.changes[size_t(i)] = uint32_t(changes[i].digitValue());
    s.on[size_t(i)] = on[i] == u'1';
  }
  serial::LampPulses pulses;
  pulses.Look(s, 0);
  QString got;
  // Lit gets the status once more because a lamp shows the current level or a pulse that Look
  // started earlier.
  for (int i = 0; i < 4; ++i) got += pulses.Lit(serial::ModemLine(i), s, at) ? u'1' : u'0';
  QCOMPARE(got, lit);
  const std::optional<int64_t> end = pulses.NextEnd(at);
  // An empty optional becomes -1, which cannot be mistaken for an end, as the pulses start at 0.
  QCOMPARE(end ? int(*end) : -1, nextEnd);
}

QTEST_APPLESS_MAIN(TestModemTally)
#include "tst_modemtally.moc"
