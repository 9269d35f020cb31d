// The port component with its Qt parts: clusters reach the GUI thread also inside a message
// box, closing releases a waiting hand-off, and the settings round-trip through QSettings.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QMessageBox>
#include <QSettings>
#include <QTest>
#include <QTimer>

#include <optional>

#include "serial/QtSerial.h"
#include "tests/support/linux/PtyPair.h"
#include "tests/support/qt/TestMain.h"

namespace {
// Where the settings saved under Software\Tovik end up; XDG_CONFIG_HOME has to be set for the path
// to be right.
QString ConfFile() {
  return qEnvironmentVariable("XDG_CONFIG_HOME") + "/Tovik/Tovik.conf";
}
}  // namespace

class TestQtSerial : public QObject {
  Q_OBJECT

  std::optional<support::PtyPair> pty_;
  std::string slave_;

  void WriteToLine(const std::string& s) { QVERIFY(pty_->Write(s)); }

 private slots:
  // Runs before each test function and each data row: a new pty, and no settings file left by the
  // test before.
  void init() {
    pty_.emplace(support::PtyPair::Master::Blocking);
    QVERIFY(pty_->ok());
    slave_ = pty_->path();
    QFile::remove(ConfFile());
  }
  void cleanup() { pty_.reset(); }

  void clusterIsHandledWhileAMessageBoxIsOpen() {
    QtSerialPort port;
    port.SetCommPort(slave_);
    port.SetRTOExtraDelayTime(10);
    std::string got;
    bool insideBox = false;
    // Looks for the modal widget at the moment of the call, since the box is gone by the time the
    // test checks.
    port.OnRxClusterEvent = [&](TSerialPort* p) {
      insideBox = QApplication::activeModalWidget() != nullptr;
      got += p->TakeNextCluster();
    };
    port.SetActive(true);
    QVERIFY(port.Active());
    WriteToLine("ping");
    // No event loop has run since the bytes were written, so the cluster can reach the handler no
    // earlier than in the loop of box.exec().
    QMessageBox box(QMessageBox::Information, "t", "waiting");
    QTimer poll;
    connect(&poll, &QTimer::timeout, [&] {
      if (!got.empty()) box.done(0);
    });
    poll.start(5);
    // Without this a lost cluster would leave the box open for good; after 10 s the comparison
    // below fails instead.
    QTimer::singleShot(10000, &box, [&] { box.done(0); });
    box.exec();
    QCOMPARE(got, std::string("ping"));
    QVERIFY(insideBox);
  }

  void closingReleasesAWaitingHandOff() {
    QtSerialPort port;
    port.SetCommPort(slave_);
    port.SetClusterSize(0);
    int events = 0;
    port.OnRxClusterEvent = [&](TSerialPort*) { ++events; };
    port.SetActive(true);
    WriteToLine("held");
    // The worker hands the cluster over and waits; this thread runs no events meanwhile.
    const int view = support::OpenView(slave_);
    QVERIFY(view >= 0);
    // The slave holds nothing once the worker has read the bytes. The loop sleeps and does not
    // process events, so the hand-over stays waiting for this thread.
    QDeadlineTimer bound(support::kLineBoundMs);
    while (!support::SlaveHoldsNothing(view) && !bound.hasExpired()) QThread::msleep(1);
    close(view);
    QVERIFY(!bound.hasExpired());
    // The worker waits for this thread while this thread waits for the worker to end; closing has
    // to release the hand-over or neither would go on.
    port.SetActive(false);
    // Released, the worker let go before closing returned: nothing holds the line.
    QVERIFY(support::LineFree(slave_));
    // Gives a hand-over still queued its chance to arrive: after closing it must not call the
    // handler.
    QCoreApplication::processEvents();
    QCOMPARE(events, 0);
    QCOMPARE(port.NextClusterSize(), -1);
  }

  void firstStartGivesDefaults() {
    QtSerialPort port;
    // Differs from the default, so the 2 below shows that loading writes defaults over what the
    // port held.
    port.SetErrorNoise(255);
    port.LoadSettings("Software\\Tovik", "Tovik");
    QCOMPARE(port.CommPort(), std::string("COM2"));
    QCOMPARE(port.ErrorNoise(), uint8_t(2));
    QCOMPARE(port.BaudRate(), 9600u);
    QVERIFY(!port.Active());
  }

  void allValuesRoundTrip() {
    {
      QtSerialPort port;
      // The comma separates list entries in the INI format, and \xE9 lies outside ASCII; both have
      // to survive, as does the backslash below.
      port.SetCommPort("/dev/by,comma\xE9");
      port.SetBaudRate(115000);
      port.SetXONChar('\x11');
      port.SetXOFFChar('\x81');  // not a character of code page 1250
      port.SetParityErrorChar(',');
      port.SetEventChar('\\');
      port.SetFlowControl(serial::Flow::kRtsCts);
      port.SetClusterSize(8192);
      port.SetStripNullChars(true);
      port.SaveSettings("Software\\Tovik", "Tovik");
    }
    struct stat before {};
    QCOMPARE(stat(ConfFile().toLocal8Bit().constData(), &before), 0);
    QtSerialPort port;
    port.LoadSettings("Software\\Tovik", "Tovik");
    QCOMPARE(port.CommPort(), std::string("/dev/by,comma\xE9"));
    QCOMPARE(port.BaudRate(), 115000u);
    QCOMPARE(port.RTOCharDelayTime(), 190u);
    QCOMPARE(port.XONChar(), '\x11');
    QCOMPARE(port.XOFFChar(), '\x81');
    QCOMPARE(port.ParityErrorChar(), ',');
    QCOMPARE(port.EventChar(), '\\');
    QCOMPARE(port.FlowControl().Bits(), serial::Flow::kRtsCts.Bits());
    QCOMPARE(port.ClusterSize(), uint16_t(8192));
    QVERIFY(port.StripNullChars());
    QCOMPARE(port.ErrorNoise(), uint8_t(2));
    // Saving again replaces the file whole rather than writing into it.
    port.SaveSettings("Software\\Tovik", "Tovik");
    struct stat after {};
    QCOMPARE(stat(ConfFile().toLocal8Bit().constData(), &after), 0);
    // Writing into the existing file would keep its inode number; a new number means another file
    // took its place.
    QVERIFY(after.st_ino != before.st_ino);
  }

  void badValuesTakeDefaultsAndLoadingGoesOn_data() {
    QTest::addColumn<QByteArray>("line");
    QTest::newRow("missing") << QByteArray();
    QTest::newRow("unparsable") << QByteArray("BaudRate=fast");
    QTest::newRow("out of range") << QByteArray("BaudRate=-9600");
    // QSettings reads this notation as a QPoint, so the value is present but is not a number.
    QTest::newRow("wrong kind") << QByteArray("BaudRate=@Point(1 2)");
  }
  void badValuesTakeDefaultsAndLoadingGoesOn() {
    QFETCH(QByteArray, line);
    QDir().mkpath(qEnvironmentVariable("XDG_CONFIG_HOME") + "/Tovik");
    QFile f(ConfFile());
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The good values around the bad one show that it costs no more than its own setting.
    f.write("[General]\nCommPort=COM7\n" + line + "\nClusterSize=99\nErrorNoise=9\n");
    f.close();
    QtSerialPort port;
    // Not the default, so the 9600 below cannot be a value the port merely kept.
    port.SetBaudRate(19200);
    port.LoadSettings("Software\\Tovik", "Tovik");
    QCOMPARE(port.CommPort(), std::string("COM7"));
    QCOMPARE(port.BaudRate(), 9600u);
    QCOMPARE(port.ClusterSize(), uint16_t(99));
    QCOMPARE(port.ErrorNoise(), uint8_t(9));
  }

  // A character code page 1250 lacks comes back as "?", as everywhere else in the program.
  void lackingCharacterReadsAsQuestionMark() {
    QDir().mkpath(qEnvironmentVariable("XDG_CONFIG_HOME") + "/Tovik");
    QFile f(ConfFile());
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The file is UTF-8: the first three bytes are one character that code page 1250 lacks, the
    // last two are one it holds as B3.
    f.write("[General]\nCommPort=/dev/tty\xe4\xb8\xad\xc5\x82\n");
    f.close();
    QtSerialPort port;
    port.LoadSettings("Software\\Tovik", "Tovik");
    QCOMPARE(port.CommPort(), std::string("/dev/tty?\xB3"));
  }
};

TOVIK_TEST_MAIN(TestQtSerial)

#include "tst_qtserial.moc"
