// Why an open failed, in the operator's words as Linux names its devices.
#include <QTest>

#include "common/QtText.h"
#include "serial/PortWords.h"

Q_DECLARE_METATYPE(serial::OpenFault)

class TestPortWords : public QObject {
  Q_OBJECT

 private slots:
  void failure_data();
  void failure();
};

void TestPortWords::failure_data() {
  QTest::addColumn<serial::OpenFault>("fault");
  QTest::addColumn<QString>("path");
  QTest::addColumn<QString>("holder");
  QTest::addColumn<int>("code");
  QTest::addColumn<QString>("words");

  using serial::OpenFault;
  QTest::newRow("no device") << OpenFault::kNoDevice << "/dev/ttyS11"
                             << "" << 2 << "brak urządzenia /dev/ttyS11";
  QTest::newRow("busy") << OpenFault::kBusy << "/dev/ttyUSB0"
                        << "" << 11 << "port zajęty przez inny program";
  QTest::newRow("busy, holder known")
      << OpenFault::kBusy << "/dev/ttyUSB0"
      << "minicom" << 11 << "port zajęty przez program minicom (PID 42)";
  QTest::newRow("denied or busy") << OpenFault::kDeniedOrBusy << "/dev/ttyUSB0"
                                  << "" << 13
                                  << "port zajęty przez inny program lub brak do niego dostępu";
  QTest::newRow("not serial") << OpenFault::kNotSerial << "/dev/null"
                              << "" << 0 << "/dev/null nie jest linią szeregową";
  QTest::newRow("other") << OpenFault::kOther << "/dev/ttyS0"
                         << "" << 5 << "błąd otwarcia /dev/ttyS0: błąd wejścia/wyjścia";
  QTest::newRow("name too long") << OpenFault::kOther << "/dev/" + QString(300, u'a') << "" << 36
                                 << "błąd otwarcia /dev/" + QString(300, u'a') +
                                        ": za długa nazwa pliku";
  QTest::newRow("a code without words")
      << OpenFault::kOther << "/dev/ttyS0"
      << "" << 4095 << "błąd otwarcia /dev/ttyS0: błąd systemu nr 4095";
}

void TestPortWords::failure() {
  QFETCH(serial::OpenFault, fault);
  QFETCH(QString, path);
  QFETCH(QString, holder);
  QFETCH(int, code);
  QFETCH(QString, words);

  serial::OpenFailure failure;
  failure.fault = fault;
  failure.path = path.toStdString();
  failure.holder = holder.toStdString();
  failure.holderPid = holder.isEmpty() ? 0 : 42;
  failure.code = code;
  QCOMPARE(FromCp1250(serial::FailureWords(failure)), words);
}

QTEST_GUILESS_MAIN(TestPortWords)
#include "tst_portwords.moc"
