/*
 * Checks how CommPortList appends the port names of a source to a list the caller owns. A source
 * is a function that gets a sink and calls it once per port with a name and a description. The
 * tests hand one over with a list that may already hold entries, then compare the list, and in one
 * case the descriptions too. The sources are lambdas with fixed names, so the result does not
 * depend on the machine's ports.
 */
#include <QTest>
#include <stdexcept>

#include "serial/CommPortList.h"

namespace {

// The names are captured by value, so the source outlives its argument and gives the same ports at
// each run.
PortNameSource Names(const QStringList& names) {
  return [names](const PortNameSink& found) {
    for (const QString& name : names) found(name, QString());
  };
}

}  // namespace

class TestCommPortList : public QObject {
  Q_OBJECT

 private slots:
  void appends_data();
  void appends();
  void secondRunAddsNothing();
  void errorKeepsNamesFound();
  void descriptions();
};

void TestCommPortList::appends_data() {
  QTest::addColumn<QStringList>("before");
  QTest::addColumn<QStringList>("found");
  QTest::addColumn<QStringList>("after");

  QTest::newRow("in the order found") << QStringList{} << QStringList{"ttyUSB0", "ttyS0", "ttyACM3"}
                                      << QStringList{"ttyUSB0", "ttyS0", "ttyACM3"};
  QTest::newRow("found twice, listed once")
      << QStringList{} << QStringList{"ttyUSB0", "ttyS0", "ttyUSB0"}
      << QStringList{"ttyUSB0", "ttyS0"};
  // The held order wins: ttyS0 stays second and ttyUSB0 goes to the end, though the source gives
  // it first.
  QTest::newRow("held names kept, not repeated")
      << QStringList{"notatka", "ttyS0"} << QStringList{"ttyUSB0", "ttyS0"}
      << QStringList{"notatka", "ttyS0", "ttyUSB0"};
  QTest::newRow("nothing found") << QStringList{"COM1"} << QStringList{} << QStringList{"COM1"};
  QTest::newRow("empty name skipped")
      << QStringList{} << QStringList{"", "ttyS0"} << QStringList{"ttyS0"};
}

void TestCommPortList::appends() {
  QFETCH(QStringList, before);
  QFETCH(QStringList, found);
  QFETCH(QStringList, after);

  QStringList lines = before;
  CommPortList(lines, Names(found));
  QCOMPARE(lines, after);
}

void TestCommPortList::secondRunAddsNothing() {
  const auto source = Names({"ttyUSB0", "ttyUSB1"});
  QStringList lines;
  CommPortList(lines, source);
  CommPortList(lines, source);
  QCOMPARE(lines, (QStringList{"ttyUSB0", "ttyUSB1"}));
}

void TestCommPortList::errorKeepsNamesFound() {
  const PortNameSource failing = [](const PortNameSink& found) {
    found("ttyUSB0", QString());
    throw std::runtime_error("Brak dostepu do listy portow");
  };
  QStringList lines{"COM1"};
  // The exception must reach the caller, and what was added before it is not rolled back.
  QVERIFY_THROWS_EXCEPTION(std::runtime_error, CommPortList(lines, failing));
  QCOMPARE(lines, (QStringList{"COM1", "ttyUSB0"}));
}

void TestCommPortList::descriptions() {
  const PortNameSource source = [](const PortNameSink& found) {
    found("COM1", "Communications Port");
    found("COM3", "USB Serial Port");
    found("COM4", "");
    found("COM3", "Port drugi raz");
  };
  QStringList lines{"COM1"};
  QHash<QString, QString> descriptions;
  // COM4 has an empty description and so gets no entry in the hash, while its name is still
  // listed.
  CommPortList(lines, source, &descriptions);
  QCOMPARE(lines, (QStringList{"COM1", "COM3", "COM4"}));
  // Names held before are described too; the first description of a name counts.
  QCOMPARE(descriptions,
           (QHash<QString, QString>{{"COM1", "Communications Port"}, {"COM3", "USB Serial Port"}}));
}

QTEST_GUILESS_MAIN(TestCommPortList)
#include "tst_commportlist.moc"
