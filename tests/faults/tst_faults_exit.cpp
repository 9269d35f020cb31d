// The program's end when its settings cannot be kept: one line on standard error, an error box
// that the operator closes, a failed end (the program exits with 1), and the file on disk as it
// was. The windows are made and destroyed as the entry does it.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QSettings>
#include <QTest>

#include <cstdio>
#include <memory>

#include "FaultSupport.h"
#include "common/ErrorBox.h"
#include "composer/AppWindows.h"
#include "composer/ZTRTp.h"
#include "monitor/Terminal.h"
#include "serial/core/SettingsCodec.h"
#include "tests/support/qt/ModalCloser.h"
#include "tests/support/qt/TestMain.h"

using namespace faults;
using support::qt::ModalCloser;

namespace {

// What the program writes to standard error while it lives. A pipe, not a file: a full disk
// (a file size limit) must not cut what it says.
class StderrCapture {
 public:
  StderrCapture() {
    if (pipe(pipe_) != 0) return;
    fcntl(pipe_[0], F_SETFL, O_NONBLOCK);
    std::fflush(stderr);
    saved_ = dup(2);
    dup2(pipe_[1], 2);
  }
  ~StderrCapture() {
    Restore();
    for (int fd : pipe_)
      if (fd >= 0) close(fd);
  }
  QByteArray Take() {
    Restore();
    QByteArray got;
    char buf[4096];
    for (ssize_t n; (n = read(pipe_[0], buf, sizeof buf)) > 0;) got.append(buf, n);
    return got;
  }

 private:
  void Restore() {
    if (saved_ < 0) return;
    std::fflush(stderr);
    dup2(saved_, 2);
    close(saved_);
    saved_ = -1;
  }
  int pipe_[2] = {-1, -1};
  int saved_ = -1;
};

QByteArray ReadFile(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

}  // namespace

class TestExitFaults : public QObject {
  Q_OBJECT

  QString folder_, file_;

 private slots:
  void initTestCase() {
    folder_ = QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME")) + "/Tovik";
    file_ = folder_ + "/Tovik.conf";
  }

  void settingsNotSaved_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("disk full") << "full";
    QTest::newRow("file read-only") << "file";
    QTest::newRow("folder read-only") << "folder";
  }
  void settingsNotSaved() {
    QFETCH(QString, how);
    QVERIFY(QDir().mkpath(folder_));
    const QByteArray before = "[General]\nCommPort=COM6\nBaudRate=4800\nActive=0\n";
    {
      QFile f(file_);
      QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
      QCOMPARE(f.write(before), before.size());
    }
    // A time of its own for each row: QSettings re-reads a file only when its size or time
    // changed, and keeps the last row's unsaved values meanwhile.
    static time_t stamp = 1000000000;
    const timespec times[2] = {{++stamp, 0}, {stamp, 0}};
    QCOMPARE(utimensat(AT_FDCWD, QFile::encodeName(file_).constData(), times, 0), 0);
    CreateWindows();
    QCOMPARE(Form1->SerialPort1->BaudRate(), 4800u);
    Form1->SerialPort1->SetBaudRate(19200);  // a change that is then lost
    bool ended = true;
    QByteArray err;
    ModalCloser boxes;
    {
      SaveBlocker blocked(how, file_, folder_, before.size());
      if (!blocked.ok()) {
        DestroyWindows();
        QSKIP("running as root on a file system without the immutable flag");
      }
      StderrCapture capture;
      ended = DestroyWindows();
      err = capture.Take();
    }
    QVERIFY(!ended);
    const QString words =
        "nie zapisano ustawień portu w " + file_ +
        " (zapis odrzucony: tylko do odczytu albo brak miejsca na dysku); zostają ustawienia "
        "zapisane wcześniej";
    QCOMPARE(QString::fromUtf8(err), "tovik: " + words + "\n");
    QCOMPARE(boxes.boxes.size(), 1);
    QCOMPARE(boxes.boxes[0].text, "N" + words.mid(1) + ".");
    QCOMPARE(boxes.boxes[0].icon, QMessageBox::Critical);
    QFile f(file_);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), before);

    // A save that goes through ends well and says nothing.
    CreateWindows();
    StderrCapture capture;
    QVERIFY(DestroyWindows());
    QCOMPARE(capture.Take(), QByteArray());
    QCOMPARE(boxes.boxes.size(), 1);
  }

  // A settings file that cannot be read whole: said once at start with where its copy is, the
  // values it held taken, and at the end replaced by a whole new file without a word; a save that
  // really fails is still told.
  void damagedFile_data() {
    QTest::addColumn<QString>("how");  // empty: the save goes through
    QTest::newRow("saved") << "";
    QTest::newRow("file read-only") << "file";
    QTest::newRow("folder read-only") << "folder";
  }
  void damagedFile() {
    QFETCH(QString, how);
    QVERIFY(QDir().mkpath(folder_));
    const QString kept = file_ + ".bad";
    QFile::remove(kept);
    const QByteArray damaged =
        "[General]\nCommPort=COM6\nBaudRate=4800\nActive=0\nDataBits\n=\n[[\n\\\n";
    {
      QFile f(file_);
      QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
      QCOMPARE(f.write(damaged), damaged.size());
    }
    static time_t stamp = 1100000000;
    const timespec times[2] = {{++stamp, 0}, {stamp, 0}};
    QCOMPARE(utimensat(AT_FDCWD, QFile::encodeName(file_).constData(), times, 0), 0);
    CreateWindows();
    QCOMPARE(Form1->SerialPort1->BaudRate(), 4800u);
    int told = 0;
    const TerminalLines& lines = Fterminal->Terminal->Lines();
    for (size_t i = 0; i < lines.Count(); ++i)
      if (lines.Line(i).find("uszkodzony") != std::string_view::npos) ++told;
    QCOMPARE(told, 1);
    QCOMPARE(ReadFile(kept), damaged);
    Form1->SerialPort1->SetBaudRate(19200);
    ModalCloser boxes;
    bool ended = false;
    QByteArray err;
    {
      std::unique_ptr<SaveBlocker> blocked;
      if (!how.isEmpty()) {
        blocked = std::make_unique<SaveBlocker>(how, file_, folder_, damaged.size());
        if (!blocked->ok()) {
          blocked.reset();
          DestroyWindows();
          QSKIP("running as root on a file system without the immutable flag");
        }
      }
      StderrCapture capture;
      ended = DestroyWindows();
      err = capture.Take();
    }
    QCOMPARE(ReadFile(kept), damaged);
    if (!how.isEmpty()) {
      QVERIFY(!ended);
      QVERIFY(QString::fromUtf8(err).startsWith(
          QStringLiteral("tovik: nie zapisano ustawień portu w ")));
      QCOMPARE(boxes.boxes.size(), 1);
      QCOMPARE(ReadFile(file_), damaged);
      return;
    }
    QVERIFY(ended);
    QCOMPARE(err, QByteArray());
    QCOMPARE(boxes.boxes.size(), 0);
    QSettings saved(file_, QSettings::IniFormat);
    QCOMPARE(saved.status(), QSettings::NoError);
    QCOMPARE(saved.value("BaudRate").toString(), QStringLiteral("19200"));
    QCOMPARE(saved.value("CommPort").toString(), QStringLiteral("COM6"));
    for (const std::string& name : serial::SettingNames())
      QVERIFY2(saved.contains(QString::fromStdString(name)), name.c_str());
  }
};

int main(int argc, char* argv[]) {
  return support::qt::RunTests<TestExitFaults>(argc, argv,
                                               [] { SetApplicationTitle(QString(kTovikTitle)); });
}

#include "tst_faults_exit.moc"
