// The program ended by the system's requests (SIGTERM, SIGINT, SIGHUP) as closing its window ends
// it: the settings saved, the line let go with its exclusive hold cleared, the usual status. A
// signal inherited as ignored stays ignored. Run as a child process on a pty line whose far end
// keeps the line open, as socat does.
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include "serial/core/SettingsCodec.h"
#include "tests/support/linux/PtyPair.h"

namespace {

constexpr int kBoundMs = 20000;

bool Exclusive(int fd) {
  int exclusive = 0;
  return ioctl(fd, TIOCGEXCL, &exclusive) == 0 && exclusive != 0;
}

// Until the program holds the line, or has ended.
bool WaitHeld(QProcess& tovik, int fd) {
  QElapsedTimer spent;
  spent.start();
  while (!Exclusive(fd)) {
    if (tovik.state() == QProcess::NotRunning || spent.elapsed() > kBoundMs) return false;
    tovik.waitForFinished(10);
  }
  return true;
}

QByteArray Status(qint64 pid) {
  QFile f(QStringLiteral("/proc/%1/status").arg(pid));
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A signal mask line of /proc/PID/status.
quint64 Mask(const QByteArray& status, const char* name) {
  for (const QByteArray& line : status.split('\n'))
    if (line.startsWith(name))
      return line.mid(int(qstrlen(name))).trimmed().toULongLong(nullptr, 16);
  return 0;
}

quint64 Bit(int sig) {
  return quint64(1) << (sig - 1);
}

}  // namespace

class TestEndSignals : public QObject {
  Q_OBJECT

  QTemporaryDir home_, links_;
  support::PtyPair line_{support::PtyPair::Master::NonBlocking, support::PtyPair::Slave::Kept};
  QString link_;

  QString ConfFile() const { return home_.filePath("Tovik/Tovik.conf"); }

  // Saved by a link's name (a bare pty number is not opened from the saved settings), and one
  // value that only a save at the end writes back.
  void SaveStartSettings() {
    QFile::remove(ConfFile());
    QSettings saved(ConfFile(), QSettings::IniFormat);
    saved.setValue("CommPort", link_);
    saved.setValue("Active", "1");
    saved.setValue("BaudRate", "4800");
    saved.sync();
  }

  void Start(QProcess& tovik, int ignored) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("XDG_CONFIG_HOME", home_.path());
    tovik.setProcessEnvironment(env);
    tovik.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    tovik.setChildProcessModifier([ignored] {
      if (ignored) signal(ignored, SIG_IGN);
    });
    tovik.start(TOVIK_PROGRAM, {});
  }

 private slots:
  void initTestCase() {
    QVERIFY(home_.isValid() && links_.isValid() && line_.ok());
    link_ = links_.filePath("line");
    QVERIFY(QFile::link(QString::fromStdString(line_.path()), link_));
  }

  void endedBySignal_data() {
    QTest::addColumn<int>("sig");
    QTest::newRow("SIGTERM") << SIGTERM;
    QTest::newRow("SIGINT") << SIGINT;
    QTest::newRow("SIGHUP") << SIGHUP;
  }
  void endedBySignal() {
    QFETCH(int, sig);
    SaveStartSettings();
    QProcess tovik;
    Start(tovik, 0);
    QVERIFY(tovik.waitForStarted());
    QVERIFY(WaitHeld(tovik, line_.slave()));
    ::kill(pid_t(tovik.processId()), sig);
    QVERIFY(tovik.waitForFinished(kBoundMs));
    QCOMPARE(tovik.exitStatus(), QProcess::NormalExit);
    QCOMPARE(tovik.exitCode(), 0);

    // Let go: its exclusive hold is cleared, so the next program is not refused as busy.
    QVERIFY(!Exclusive(line_.slave()));
    QVERIFY(support::LineFree(line_.path()));
    // Saved whole as at a closing of the window.
    QSettings saved(ConfFile(), QSettings::IniFormat);
    QCOMPARE(saved.value("CommPort").toString(), link_);
    QCOMPARE(saved.value("BaudRate").toString(), QStringLiteral("4800"));
    QCOMPARE(saved.value("Active").toString(), QStringLiteral("0"));
    for (const std::string& name : serial::SettingNames())
      QVERIFY2(saved.contains(QString::fromStdString(name)), name.c_str());
  }

  // Started with SIGHUP ignored (nohup): it stays ignored while the others are caught, and a
  // SIGTERM then ends the program as usual.
  void anIgnoredSignalStaysIgnored() {
    SaveStartSettings();
    QProcess tovik;
    Start(tovik, SIGHUP);
    QVERIFY(tovik.waitForStarted());
    QVERIFY(WaitHeld(tovik, line_.slave()));
    const QByteArray status = Status(tovik.processId());
    QVERIFY(Mask(status, "SigIgn:") & Bit(SIGHUP));
    QVERIFY(!(Mask(status, "SigCgt:") & Bit(SIGHUP)));
    QVERIFY(Mask(status, "SigCgt:") & Bit(SIGTERM));
    QVERIFY(Mask(status, "SigCgt:") & Bit(SIGINT));
    ::kill(pid_t(tovik.processId()), SIGHUP);
    ::kill(pid_t(tovik.processId()), SIGTERM);
    QVERIFY(tovik.waitForFinished(kBoundMs));
    QCOMPARE(tovik.exitStatus(), QProcess::NormalExit);
    QCOMPARE(tovik.exitCode(), 0);
    QVERIFY(!Exclusive(line_.slave()));
  }
};

QTEST_GUILESS_MAIN(TestEndSignals)

#include "tst_end_signals.moc"
