// The status lines' changes summed into port lines, so a chattering line cannot flood the
// terminal.
#include <QtTest>

#include "common/QtText.h"
#include "serial/ModemTally.h"

Q_DECLARE_METATYPE(std::vector<serial::ModemStatus>)

namespace {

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
};

void TestModemTally::flush_data() {
  QTest::addColumn<std::vector<serial::ModemStatus>>("looks");
  QTest::addColumn<QStringList>("lines");
  QTest::newRow("one change") << std::vector{Look({1, 0, 0, 0}, {1, 0, 0, 0})}
                              << QStringList{"CTS włączony"};
  // A chattering line between two flushes: one line with the sum and where it ended.
  QTest::newRow("burst") << std::vector{Look({1, 0, 0, 0}, {25, 0, 0, 0}),
                                        Look({0, 0, 0, 0}, {15, 0, 0, 0})}
                         << QStringList{"CTS zmienił się 40 razy, teraz wyłączony"};
  QTest::newRow("a ring between two looks")
      << std::vector{Look({0, 0, 0, 0}, {0, 0, 0, 2})}
      << QStringList{"RI zmienił się 2 razy, teraz wyłączony"};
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
  QCOMPARE(tally.Pending(), !lines.isEmpty());
  QStringList got;
  for (const std::string& line : tally.Flush()) got.append(FromCp1250(line));
  QCOMPARE(got, lines);
  QVERIFY(!tally.Pending());
  QVERIFY(tally.Flush().empty());
}

QTEST_APPLESS_MAIN(TestModemTally)
#include "tst_modemtally.moc"
