// A refused line setting named as the request holds it, on a Linux pty: termios has no 1.5
// stop bits and no DSR handshake.
#include <QTest>

#include "common/QtText.h"
#include "serial/PortWords.h"
#include "serial/core/Clock.h"
#include "serial/core/Device.h"
#include "serial/core/SerialPort.h"
#include "tests/support/MemoryStore.h"
#include "tests/support/PumpedHandOff.h"
#include "tests/support/linux/PtyPair.h"

class TestRefusalWords : public QObject {
  Q_OBJECT

 private slots:
  void named_data();
  void named();
};

void TestRefusalWords::named_data() {
  QTest::addColumn<int>("stopBits");
  QTest::addColumn<int>("flow");
  QTest::addColumn<QString>("words");

  using serial::Flow;
  using serial::StopBits;
  QTest::newRow("1,5 stop bits") << int(StopBits::kOneAndHalf) << Flow::kNone.Bits()
                                 << "odrzucone ustawienie: 1,5 bitu stopu";
  QTest::newRow("DSR-DTR") << int(StopBits::kOne) << Flow::kDsrDtr.Bits()
                           << "odrzucone ustawienie: sterowanie przepływem DSR-DTR";
  // No item of the dialog stands for it: its flag bits, as the short form gives them.
  QTest::newRow("DSR handshake alone") << int(StopBits::kOne) << Flow::kOutxDsr.Bits()
                                       << "odrzucone ustawienie: sterowanie przepływem 8";
  QTest::newRow("both") << int(StopBits::kOneAndHalf) << (Flow::kDsrDtr | Flow::kInX).Bits()
                        << "odrzucone ustawienia: 1,5 bitu stopu, sterowanie przepływem 552";
}

void TestRefusalWords::named() {
  QFETCH(int, stopBits);
  QFETCH(int, flow);
  QFETCH(QString, words);

  support::PtyPair pty;
  QVERIFY(pty.ok());
  serial::SteadyClock clock;
  support::PumpedHandOff handOff;
  support::MemoryStore store;
  TSerialPort port(serial::MakeSystemDeviceFactory(), clock, handOff, store);
  port.SetCommPort(pty.path());
  port.SetActive(true);
  QVERIFY(port.Active());
  port.SetStopBits(serial::StopBits(stopBits));
  port.SetFlowControl(serial::Flow(flow));
  QCOMPARE(FromCp1250(serial::RefusalWords(port, port.Refusal())),
           words + " (Linux tego nie potrafi); linia zostaje przy poprzednich");
}

QTEST_GUILESS_MAIN(TestRefusalWords)
#include "tst_refusalwords.moc"
