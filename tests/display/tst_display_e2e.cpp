// The display program as a script runs it, against the main window over a real line.
#include <QApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "../composer/TestSupport.h"
#include "common/ErrorBox.h"
#include "composer/AppWindows.h"
#include "composer/ZTRTp.h"

namespace {

// A display run with --print: its lines as they come.
class DisplayProcess {
 public:
  DisplayProcess(const QStringList& args, const QString& runtimeDir) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_RUNTIME_DIR", runtimeDir);
    process.setProcessEnvironment(env);
    process.start(TOVIK_DISPLAY, args);
  }
  ~DisplayProcess() {
    if (process.state() != QProcess::NotRunning) {
      process.kill();
      process.waitForFinished();
    }
  }
  // The next printed line, waiting for it; empty when none comes.
  QString NextLine() {
    for (int i = 0; i < 100 && !process.canReadLine(); ++i) process.waitForReadyRead(100);
    return QString::fromUtf8(process.readLine()).chopped(1);
  }
  // Ends it as a kill from a script does.
  int Terminate() {
    process.terminate();
    process.waitForFinished(10000);
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  }
  QProcess process;
};

}  // namespace

class TestDisplayEndToEnd : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    runtime_ = std::make_unique<QTemporaryDir>();
    QVERIFY(runtime_->isValid());
    QFile::setPermissions(runtime_->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }

  // The first run: the display on its own line, the main window's default frame lights 1234.
  void defaultFrameLightsTheDisplay() {
    DisplayProcess display({"--no-window", "--print"}, runtime_->path());
    const QString link = runtime_->path() + "/tovik-display";
    QCOMPARE(display.NextLine(), "line=" + link);

    CreateWindows();
    Form1->show();
    Form1->SerialPort1->SetCommPort(link.toStdString());
    Form1->SerialPort1->SetActive(true);
    QVERIFY(Form1->SerialPort1->Active());
    QTest::mouseClick(Form1->SendBtn, Qt::LeftButton);
    QTRY_VERIFY(!Form1->Timer1->isActive());
    QCOMPARE(display.NextLine(), "address=00 dots=00 attribute=00 shown=\"    1234\"");

    // A second frame, another address: not taken.
    Form1->ScrollBar1->setValue(254);
    QTest::mouseClick(Form1->SendBtn, Qt::LeftButton);
    QTRY_VERIFY(!Form1->Timer1->isActive());
    QCOMPARE(display.NextLine(), QStringLiteral("rejected: ramka dla innego adresu (01)"));
    Form1->SerialPort1->SetActive(false);
    Form1->SerialPort1->SetCommPort("COM2");
    DestroyWindows();

    QCOMPARE(display.Terminate(), 0);
    QVERIFY(!QFileInfo(link).isSymLink());
  }

  void secondDisplayOnTheNameStops() {
    DisplayProcess first({"--no-window", "--print", "--link", "bench"}, runtime_->path());
    QVERIFY(first.NextLine().startsWith("line="));
    DisplayProcess second({"--no-window", "--print", "--link", "bench"}, runtime_->path());
    QVERIFY(second.process.waitForFinished(10000));
    QCOMPARE(second.process.exitCode(), 1);
    QCOMPARE(QString::fromUtf8(second.process.readAllStandardError()),
             "tovik-display: nazwa " + runtime_->path() +
                 "/bench jest zajęta: działa już na niej inny wyświetlacz\n");
    QCOMPARE(second.process.readAllStandardOutput(), QByteArray());
  }

  // On a port, with its own address and a CR LF ending.
  void listensOnAPort() {
    PtyLine pty;
    QVERIFY(pty.ok());
    DisplayProcess display({"--no-window", "--print", "--port", pty.path(), "--address", "1f",
                            "--end", "crlf", "--baud", "19200"},
                           runtime_->path());
    QCOMPARE(display.NextLine(), "line=" + pty.path());
    pty.write(
        "\x02"
        "1FF005"
        "12.34\r\n"
        "\x02"
        "1F"
        "00");
    QCOMPARE(display.NextLine(), "address=1F dots=F0 attribute=05 shown=\"   12 34\"");
    QCOMPARE(display.NextLine(),
             QStringLiteral("rejected: niedokończona ramka: brak końca 1 s po ostatnim bajcie"));
  }

  void commandLine_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");
    QTest::newRow("help") << QStringList{"--help"} << 0 << "Użycie: tovik-display [opcje]"
                          << "";
    QTest::newRow("unknown option")
        << QStringList{"--frobnicate"} << 2 << ""
        << "tovik-display: nieznana opcja \"--frobnicate\" (lista opcji: --help)\n";
    QTest::newRow("port that is no serial line")
        << QStringList{"--no-window", "--port", "/dev/null"} << 1 << ""
        << "tovik-display: nie można otworzyć portu /dev/null: /dev/null nie jest linia "
           "szeregowa\n";
  }

  void commandLine() {
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QFETCH(QString, err);
    DisplayProcess display(args, runtime_->path());
    QVERIFY(display.process.waitForFinished(10000));
    QCOMPARE(display.process.exitCode(), exitCode);
    const QString printed = QString::fromUtf8(display.process.readAllStandardOutput());
    // The help text in full is not restated here: its first line stands for it.
    QCOMPARE(out.isEmpty() ? printed : printed.left(out.size()), out);
    QCOMPARE(QString::fromUtf8(display.process.readAllStandardError()), err);
  }

 private:
  std::unique_ptr<QTemporaryDir> runtime_;
};

int main(int argc, char* argv[]) {
  QTemporaryDir config;
  qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
  QApplication application(argc, argv);
  SetApplicationTitle(QStringLiteral("ZTRT 3.1"));
  TestDisplayEndToEnd test;
  return QTest::qExec(&test, argc, argv);
}

#include "tst_display_e2e.moc"
