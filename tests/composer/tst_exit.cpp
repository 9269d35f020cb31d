// The program's end while bytes keep arriving: the windows made as the entry makes them, the
// port opened from saved settings on a pty whose peer writes at full speed, then the main
// window closed by the operator and the windows destroyed in the entry's order.
#include "common/ErrorBox.h"
#include "composer/AppShell.h"
#include "composer/AppWindows.h"
#include "composer/ZTRTp.h"
#include "monitor/Terminal.h"
#include "serial/core/SettingsCodec.h"
#include "tests/support/linux/PtyPair.h"
#include "tests/support/qt/TestMain.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSettings>
#include <QtTest>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace {

// Far above any end that does not wait on the line; below the watchdog's, so that a slow end is
// told as such.
constexpr qint64 kEndBoundMs = 10000;
constexpr int kRounds = 20;

// A pty pair whose peer writes to the master as fast as the line takes it until stopped.
class FloodingPeer {
 public:
  ~FloodingPeer() { Stop(); }
  bool ok() const { return line_.ok(); }
  QString path() const { return QString::fromStdString(line_.path()); }

  void Start() {
    writer_ = std::thread([this] {
      std::string chunk(4096, '\0');
      for (size_t i = 0; i < chunk.size(); ++i) chunk[i] = char(i * 7);
      // Whatever the program sends back is read, so that no queue fills up.
      const support::Between drain = [this] {
        while (!line_.ReadSome(4096, 0).empty()) {
        }
        return !stop_;
      };
      while (line_.Write(chunk, drain)) {
      }
    });
  }
  void Stop() {
    stop_ = true;
    if (writer_.joinable()) writer_.join();
  }

 private:
  // The slave stays open with the test, so the line outlives the program's closing of it.
  support::PtyPair line_{support::PtyPair::Master::NonBlocking, support::PtyPair::Slave::Kept};
  std::atomic<bool> stop_{false};
  std::thread writer_;
};

// Ends the test run when a round hangs where no event loop runs (a worker never released, a
// close that never returns), where a Qt timer could not fire.
class Watchdog {
 public:
  explicit Watchdog(int round) {
    thread_ = std::thread([this, round] {
      std::unique_lock lk(mu_);
      if (!cv_.wait_for(lk, std::chrono::seconds(20), [this] { return done_; })) {
        std::fprintf(stderr, "round %d hung\n", round);
        std::abort();
      }
    });
  }
  ~Watchdog() {
    {
      std::lock_guard lk(mu_);
      done_ = true;
    }
    cv_.notify_all();
    thread_.join();
  }

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  bool done_ = false;
  std::thread thread_;
};

void SaveStartSettings(const QString& port) {
  QSettings saved(QSettings::NativeFormat, QSettings::UserScope, "Tovik", "Tovik");
  saved.clear();
  saved.setValue("CommPort", port);
  saved.setValue("Active", "1");
  saved.sync();
}

}  // namespace

class TestExit : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void closeWhileReceiving_data();
  void closeWhileReceiving();
};

void TestExit::initTestCase() {
  SetApplicationTitle(QString(kTovikTitle));
  SubstituteFonts();
}

void TestExit::closeWhileReceiving_data() {
  QTest::addColumn<bool>("terminalShown");
  QTest::addColumn<bool>("sending");
  QTest::newRow("terminal hidden") << false << false;
  QTest::newRow("terminal shown") << true << false;
  // A frame armed by Alt+W whose tick may come after the close.
  QTest::newRow("terminal shown, frame armed") << true << true;
}

void TestExit::closeWhileReceiving() {
  QFETCH(bool, terminalShown);
  QFETCH(bool, sending);
  for (int round = 0; round < kRounds; ++round) {
    Watchdog watchdog(round);
    FloodingPeer peer;
    QVERIFY(peer.ok());
    // Saved by a link's name: a bare pty number from the saved settings is not opened at start.
    QTemporaryDir links;
    const QString line = links.filePath(QStringLiteral("line"));
    QVERIFY(QFile::link(peer.path(), line));
    SaveStartSettings(line);
    CreateWindows();
    Form1->show();
    QVERIFY(Form1->SerialPort1->Active());
    QCOMPARE(QString::fromStdString(Form1->SerialPort1->CommPort()), line);
    if (terminalShown) Form1->Button2->click();

    // Notes any receive event that comes once the port is no longer open.
    TSerialPort& port = *Form1->SerialPort1;
    int eventsWhileClosed = 0;
    int records = 0;
    const auto handler = port.OnRxClusterEvent;
    port.OnRxClusterEvent = [&, handler](TSerialPort* sender) {
      if (!sender->Active()) ++eventsWhileClosed;
      handler(sender);
      ++records;
    };

    peer.Start();
    // Closed at a different moment of the flow each round, once records are coming.
    QElapsedTimer closing;
    QTimer closer;
    int ticks = 0;
    QObject::connect(&closer, &QTimer::timeout, [&] {
      if (records == 0 || ++ticks < 1 + round % 7) return;
      closer.stop();
      if (sending) Form1->SendBtn->click();
      closing.start();
      Form1->close();
    });
    closer.start(1 + round % 3);
    // A hang is a failure, not a stuck run.
    QTimer giveUp;
    giveUp.setSingleShot(true);
    QObject::connect(&giveUp, &QTimer::timeout, [] { QCoreApplication::exit(2); });
    giveUp.start(10000);

    const int result = QApplication::exec();
    giveUp.stop();
    QCOMPARE(result, 0);
    QVERIFY(closing.isValid());
    DestroyWindows();
    const qint64 spent = closing.elapsed();
    QVERIFY2(spent < kEndBoundMs,
             qPrintable(QStringLiteral("round %1: the end took %2 ms").arg(round).arg(spent)));
    // The program let go of the line, though its peer still floods it.
    QVERIFY2(support::LineFree(peer.path().toStdString()),
             qPrintable(QStringLiteral("round %1: the line is held").arg(round)));
    QCOMPARE(eventsWhileClosed, 0);

    // Clusters posted before the close must find nothing to run into; the peer keeps writing
    // to a closed line meanwhile.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    peer.Stop();

    QSettings saved(QSettings::NativeFormat, QSettings::UserScope, "Tovik", "Tovik");
    QCOMPARE(saved.value("Active").toString(), QStringLiteral("0"));
    QCOMPARE(saved.value("CommPort").toString(), line);
    QStringList names;
    for (const std::string& name : serial::SettingNames()) names << QString::fromStdString(name);
    QStringList keys = saved.allKeys();
    names.sort();
    keys.sort();
    QCOMPARE(keys, names);
  }
}

TOVIK_TEST_MAIN(TestExit)

#include "tst_exit.moc"
