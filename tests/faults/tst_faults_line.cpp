// Line faults on real pseudo-terminals: the far end going away while a frame is being written or
// a cluster gathered, the device node vanishing, and a port that another process holds. After
// each, the port's state tells the truth and the component still works on a fresh line.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include "FaultSupport.h"
#include "serial/QtSerial.h"
#include "tests/support/linux/PtyPair.h"
#include "tests/support/qt/Waits.h"

using namespace faults;
using support::qt::Pump;
using support::qt::WaitFor;

class TestLineFaults : public QObject {
  Q_OBJECT

  std::unique_ptr<QtSerialPort> port_;

 private slots:
  void init() { port_ = std::make_unique<QtSerialPort>(); }
  void cleanup() { port_.reset(); }

  // A frame far larger than the pty holds is still being written when the peer goes.
  void peerClosesMidWrite() {
    support::PtyPair line;
    QVERIFY(line.ok());
    port_->SetCommPort(line.path());
    port_->SetActive(true);
    QVERIFY(port_->Active());
    const std::string frame = Pattern(256 * 1024);
    port_->Send(frame);
    QVERIFY(port_->SendInProgress());
    const std::string head = line.Read(1000, Pump);
    QCOMPARE(head, frame.substr(0, 1000));
    line.CloseMaster();

    QVERIFY2(WaitFor([&] { return !port_->Active(); }), "the port stays open on a dead line");
    QVERIFY(!port_->SendInProgress());
    port_->Send("x");  // a send on the closed port is dropped, not a crash
    const QString problem = LinkWorks(*port_);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
  }

  // Bytes gathered for a cluster that has not closed yet are delivered, then the port closes.
  void peerClosesMidRead_data() {
    QTest::addColumn<int>("bytes");
    QTest::newRow("a few bytes") << 5;
    QTest::newRow("more than the pty holds") << 20000;
  }
  void peerClosesMidRead() {
    QFETCH(int, bytes);
    support::PtyPair line;
    QVERIFY(line.ok());
    Received in;
    in.Attach(*port_);
    // Only the hang-up may close the cluster.
    port_->SetRTOExtraDelayTime(60000);
    port_->SetClusterSize(60000);
    port_->SetCommPort(line.path());
    port_->SetActive(true);
    QVERIFY(port_->Active());

    // A pty drops what its driver still holds when the peer goes: hang up only once the port
    // has drained it, so every byte sits in the port's own buffer.
    const std::string data = Pattern(static_cast<std::size_t>(bytes), 3);
    QVERIFY(line.Write(data, Pump));
    QVERIFY(line.HangUpOnceDelivered(Pump));
    QCOMPARE(in.clusters, 0);

    QVERIFY2(WaitFor([&] { return !port_->Active(); }), "the port stays open on a dead line");
    QCOMPARE(in.bytes.size(), data.size());
    QVERIFY(in.bytes == data);
    port_->SetRTOExtraDelayTime(250);
    port_->SetClusterSize(3072);
    const QString problem = LinkWorks(*port_);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
  }

  // The node the port was opened by goes away with its device.
  void deviceNodeVanishes_data() {
    QTest::addColumn<bool>("socat");
    QTest::newRow("socat pty, socat killed") << true;
    QTest::newRow("link to a pty removed, then the pty closed") << false;
  }
  void deviceNodeVanishes() {
    QFETCH(bool, socat);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString node = dir.filePath("port");
    support::PtyPair line;
    QProcess relay;
    if (socat) {
      const QString program = QStandardPaths::findExecutable("socat");
      if (program.isEmpty()) QSKIP("socat is not installed");
      relay.start(program,
                  {"pty,raw,echo=0,link=" + node, "pty,raw,echo=0,link=" + dir.filePath("other")});
      QVERIFY(relay.waitForStarted());
      QVERIFY(WaitFor(
          [&] { return QFileInfo::exists(node) && QFileInfo::exists(dir.filePath("other")); }));
    } else {
      QVERIFY(line.ok());
      QCOMPARE(symlink(line.path().c_str(), node.toLocal8Bit().constData()), 0);
    }
    port_->SetCommPort(node.toStdString());
    port_->SetActive(true);
    QVERIFY(port_->Active());

    if (socat) {
      relay.kill();
      QVERIFY(relay.waitForFinished());
    } else {
      QCOMPARE(unlink(node.toLocal8Bit().constData()), 0);
      line.CloseMaster();
    }
    QVERIFY2(WaitFor([&] { return !port_->Active(); }), "the port stays open without a device");
    // Opening again fails while the device is gone, and says so.
    port_->SetActive(true);
    QVERIFY(!port_->Active());
    const QString problem = LinkWorks(*port_);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
  }

  // Another process holds the port with the lock a second copy of the program would meet.
  void portHeldByAnotherProcess_data() {
    QTest::addColumn<bool>("killed");
    QTest::newRow("holder lets go") << false;
    QTest::newRow("holder killed") << true;
  }
  void portHeldByAnotherProcess() {
    QFETCH(bool, killed);
    support::PtyPair line;
    QVERIFY(line.ok());
    int locked[2], release[2];
    QVERIFY(pipe(locked) == 0 && pipe(release) == 0);
    const pid_t child = fork();
    QVERIFY(child >= 0);
    if (child == 0) {
      // Only plain system calls here: the parent has threads.
      const int fd = open(line.path().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
      const char ok = fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0 ? 1 : 0;
      (void)!write(locked[1], &ok, 1);
      char go;
      (void)!read(release[0], &go, 1);
      _exit(0);
    }
    close(locked[1]);
    close(release[0]);
    char ok = 0;
    QCOMPARE(read(locked[0], &ok, 1), ssize_t(1));
    close(locked[0]);
    QCOMPARE(ok, char(1));

    port_->SetCommPort(line.path());
    port_->SetActive(true);
    const bool openedWhileHeld = port_->Active();
    if (killed) {
      kill(child, SIGKILL);
    } else {
      (void)!write(release[1], "x", 1);
    }
    close(release[1]);
    int status = 0;
    QCOMPARE(waitpid(child, &status, 0), child);
    QVERIFY2(!openedWhileHeld, "opened a port that another process holds");

    port_->SetActive(true);
    QVERIFY2(port_->Active(), "does not open once the holder has gone");
    const std::string frame = Pattern(100, 5);
    port_->Send(frame);
    QVERIFY(line.Read(frame.size(), Pump) == frame);
  }
};

QTEST_GUILESS_MAIN(TestLineFaults)
#include "tst_faults_line.moc"
