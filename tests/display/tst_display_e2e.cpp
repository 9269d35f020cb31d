// The display program as a script runs it, against the main window over a real line.
#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>
#include <csignal>

#include "common/ErrorBox.h"
#include "common/QtText.h"
#include "composer/AppWindows.h"
#include "composer/Testy.h"
#include "composer/TovikOptions.h"
#include "composer/ZTRTp.h"
#include "monitor/Terminal.h"
#include "monitor/TerminalLines.h"
#include "tests/support/linux/PtyPair.h"
#include "tests/support/qt/FarEnd.h"
#include "tests/support/qt/TestMain.h"
#include "ui_Testy.h"

namespace {

// A display run with --print: its lines as they come.
class DisplayProcess {
 public:
  // runtimeDir null: without the variable.
  DisplayProcess(const QStringList& args, const QString& runtimeDir) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (runtimeDir.isNull())
      env.remove("XDG_RUNTIME_DIR");
    else
      env.insert("XDG_RUNTIME_DIR", runtimeDir);
    process.setProcessEnvironment(env);
    // The crashes below are meant: no core files.
    process.setChildProcessModifier([] {
      const rlimit none{0, 0};
      setrlimit(RLIMIT_CORE, &none);
    });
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

    QVERIFY(OpenOnDisplay(link));
    QTest::mouseClick(Form1->SendBtn, Qt::LeftButton);
    QTRY_VERIFY(!Form1->Timer1->isActive());
    QCOMPARE(display.NextLine(), "address=00 dots=00 attribute=00 shown=\"    1234\"");

    // A second frame, another address: not taken.
    Form1->ScrollBar1->setValue(254);
    QTest::mouseClick(Form1->SendBtn, Qt::LeftButton);
    QTRY_VERIFY(!Form1->Timer1->isActive());
    QCOMPARE(display.NextLine(), QStringLiteral("rejected: ramka dla innego adresu (01)"));
    CloseWindows();

    QCOMPARE(display.Terminate(), 0);
    QVERIFY(!QFileInfo(link).isSymLink());
  }

  // The tests window's identify run over addresses 00-04 on a chain 00-03 that answers: each
  // display shows its own address, in order; 04, where no display is, is rejected and its reply
  // times out; the summary goes to the terminal as test lines.
  void identifyRunOverAChain() {
    DisplayProcess display({"--no-window", "--print", "--answer", "--address", "00-03"},
                           runtime_->path());
    const QString link = runtime_->path() + "/tovik-display";
    QCOMPARE(display.NextLine(), "line=" + link);
    QVERIFY(OpenOnDisplay(link));
    QTest::mouseClick(Form1->Button3, Qt::LeftButton);
    TTesty& testy = *Form1->Testy;
    QVERIFY(testy.isVisible());
    testy.ui->Od->setText("0");
    testy.ui->Do->setText("04");
    testy.ui->CzasKroku->setValue(20);
    testy.ui->Odpowiedzi->setChecked(true);
    testy.ui->LimitOdpowiedzi->setValue(1000);
    QTest::mouseClick(testy.ui->Start, Qt::LeftButton);
    // The window's timers need the loop: the display's lines are read once the run is over.
    QTRY_VERIFY_WITH_TIMEOUT(testy.Run()->Ended(), 20000);
    for (QString address : {"00", "01", "02", "03"})
      QCOMPARE(display.NextLine(),
               QStringLiteral("address=%1 dots=00 attribute=00 shown=\"      %1\"").arg(address));
    QCOMPARE(display.NextLine(), QStringLiteral("rejected: ramka dla innego adresu (04)"));
    const std::vector<RunTally>& rows = testy.Run()->Summary();
    QCOMPARE(rows.size(), std::size_t(5));
    for (std::size_t i = 0; i < rows.size(); ++i) {
      QCOMPARE(rows[i].sent, 1);
      QCOMPARE(rows[i].replies, i < 4 ? 1 : 0);
      QCOMPARE(rows[i].timeouts, i < 4 ? 0 : 1);
    }
    QVERIFY(!testy.Run()->AllAnswered());
    QStringList tests;
    const TerminalLines& lines = Fterminal->Terminal->Lines();
    for (std::size_t i = 0; i < lines.Count(); ++i)
      if (lines.Line(i).starts_with("    Test  ")) tests << FromCp1250(lines.Line(i)).mid(30);
    QCOMPARE(tests.size(), 1 + 1 + 5 + 1);
    QCOMPARE(tests.first(), QStringLiteral("start: kroków w rundzie 5, rund 1"));
    QVERIFY2(tests.last().startsWith("razem: wysłano 5, nie wysłano 0, odpowiedzi 4, bez "
                                     "odpowiedzi 1, z błędami 0"),
             qPrintable(tests.last()));
    CloseWindows();
    QCOMPARE(display.Terminate(), 0);
  }

  // A sequence made in the window from the data field, reordered, runs as written; the step
  // marked is the last sent.
  void sequenceFromTheDataField() {
    DisplayProcess display({"--no-window", "--print", "--address", "01-02"}, runtime_->path());
    const QString link = runtime_->path() + "/tovik-display";
    QCOMPARE(display.NextLine(), "line=" + link);
    QVERIFY(OpenOnDisplay(link));
    TTesty& testy = *Form1->Testy;
    testy.ui->Czekaj->setValue(30);
    for (const char* packet : {"$020100001234$03", "$0202000105$03", "$02020000$03"}) {
      Form1->Edit1->setText(QString::fromUtf8(packet));
      QTest::mouseClick(testy.ui->Dodaj, Qt::LeftButton);
    }
    QCOMPARE(testy.ui->Kroki->count(), 3);
    testy.ui->Kroki->setCurrentRow(1);
    QTest::mouseClick(testy.ui->WGore, Qt::LeftButton);
    testy.ui->Kroki->setCurrentRow(2);
    QTest::mouseClick(testy.ui->Usun, Qt::LeftButton);
    testy.ui->ZSekwencji->setChecked(true);
    QTest::mouseClick(testy.ui->Start, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(testy.Run()->Ended(), 20000);
    QCOMPARE(display.NextLine(),
             QStringLiteral("address=02 dots=00 attribute=01 shown=\"      05\" face=blinking"));
    QCOMPARE(display.NextLine(),
             QStringLiteral("address=01 dots=00 attribute=00 shown=\"    1234\""));
    QCOMPARE(testy.ui->Kroki->currentRow(), 1);
    QCOMPARE(testy.Run()->Summary().size(), std::size_t(2));
    QVERIFY(testy.Run()->AllAnswered());
    CloseWindows();
    QCOMPARE(display.Terminate(), 0);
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

  // Every way out takes the link away: a kill, Ctrl+C, a closed terminal, a crash.
  void linkGoesOnEveryEnd_data() {
    QTest::addColumn<int>("signal");
    QTest::addColumn<bool>("crash");
    QTest::newRow("SIGTERM") << int(SIGTERM) << false;
    QTest::newRow("SIGINT") << int(SIGINT) << false;
    QTest::newRow("SIGHUP") << int(SIGHUP) << false;
    QTest::newRow("SIGABRT") << int(SIGABRT) << true;
    QTest::newRow("SIGSEGV") << int(SIGSEGV) << true;
    QTest::newRow("SIGBUS") << int(SIGBUS) << true;
  }

  void linkGoesOnEveryEnd() {
    QFETCH(int, signal);
    QFETCH(bool, crash);
    DisplayProcess display({"--no-window", "--print"}, runtime_->path());
    const QString link = runtime_->path() + "/tovik-display";
    QCOMPARE(display.NextLine(), "line=" + link);
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(kill(pid_t(display.process.processId()), signal), 0);
    QVERIFY(display.process.waitForFinished(10000));
    if (crash) {
      // A sanitizer reports some crashes itself and exits.
      QVERIFY(display.process.exitStatus() == QProcess::CrashExit ||
              display.process.exitCode() != 0);
    } else {
      QCOMPARE(display.process.exitStatus(), QProcess::NormalExit);
      QCOMPARE(display.process.exitCode(), 0);
    }
    QVERIFY(!QFileInfo(link).isSymLink());
  }

  // "| head -1": the reader of the printed lines goes after the first; the next frame's line
  // meets the closed pipe, and the display ends as it should, the link taken away.
  void printReaderGone() {
    QProcess shell;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_RUNTIME_DIR", runtime_->path());
    shell.setProcessEnvironment(env);
    shell.start("bash",
                {"-c", "\"$0\" --no-window --print | head -n 1; echo \"display ${PIPESTATUS[0]}\"",
                 TOVIK_DISPLAY});
    const QString link = runtime_->path() + "/tovik-display";
    for (int i = 0; i < 100 && !shell.canReadLine(); ++i) shell.waitForReadyRead(100);
    QCOMPARE(shell.readLine(), ("line=" + link + "\n").toUtf8());
    const int peer = open(link.toLocal8Bit().constData(), O_WRONLY | O_NOCTTY);
    QVERIFY(peer >= 0);
    // Frames until it is gone: the pipe may still take a line or two once head has left.
    for (int i = 0; i < 200 && !shell.waitForFinished(50); ++i)
      [[maybe_unused]] const ssize_t n = write(peer,
                                               "\x02"
                                               "0000001234\x03",
                                               12);
    close(peer);
    QCOMPARE(shell.state(), QProcess::NotRunning);
    QCOMPARE(shell.readAllStandardOutput(), QByteArray("display 0\n"));
    QCOMPARE(shell.readAllStandardError(), QByteArray());
    QVERIFY(!QFileInfo(link).isSymLink());
  }

  // The example in Tovik's --help names the folder where the display puts its link, with the
  // variable set, set with a trailing slash, empty or unset.
  void helpExampleFindsTheLink_data() {
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<bool>("set");
    QTest::newRow("set") << "" << true;
    QTest::newRow("trailing slash") << "/" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("unset") << QString() << false;
  }

  void helpExampleFindsTheLink() {
    QFETCH(QString, suffix);
    QFETCH(bool, set);
    const QString runtime = set ? runtime_->path() + suffix : suffix;
    QString example;
    for (const QString& line : QString::fromStdString(TovikHelpText()).split('\n'))
      if (line.startsWith("tovik --port ")) example = line;
    QVERIFY(!example.isEmpty());
    QProcess shell;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (runtime.isNull())
      env.remove("XDG_RUNTIME_DIR");
    else
      env.insert("XDG_RUNTIME_DIR", runtime);
    shell.setProcessEnvironment(env);
    shell.start("bash", {"-c", "eval \"set -- $0\"; printf %s \"$3\"", example});
    QVERIFY(shell.waitForFinished(10000));
    const QString named = QString::fromUtf8(shell.readAllStandardOutput());
    QCOMPARE(QFileInfo(named).fileName(), QStringLiteral("tovik-display"));

    // Under a name of its own: a display on the default name may be running beside the test.
    const QString own = QStringLiteral("e2e-%1").arg(QCoreApplication::applicationPid());
    DisplayProcess display({"--no-window", "--print", "--link", own}, runtime);
    const QString line = display.NextLine();
    QVERIFY2(line.startsWith("line="), qPrintable(line));
    QCOMPARE(QDir::cleanPath(QFileInfo(named).path()),
             QDir::cleanPath(QFileInfo(line.mid(5)).path()));
    QCOMPARE(display.Terminate(), 0);
    // Its lock stays, as it should; under /tmp it is the test's to take away.
    QFile::remove(QFileInfo(line.mid(5)).path() + "/." + own + ".lock");
  }

  // On a port, with its own address and a CR LF ending.
  void listensOnAPort() {
    support::qt::FarEnd pty;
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
    QCOMPARE(display.NextLine(),
             "address=1F dots=F0 attribute=05 shown=\"   12 34\" face=blinking");
    QCOMPARE(display.NextLine(),
             QStringLiteral("rejected: niedokończona ramka: brak końca 1 s po ostatnim bajcie"));
  }

  // A chain 00-03 answering on a port: each display takes its own address's frame and answers
  // with ACK; a frame for no display of the chain is told once, and not answered.
  void chainAnswersOnAPort() {
    support::qt::FarEnd pty;
    QVERIFY(pty.ok());
    DisplayProcess display(
        {"--no-window", "--print", "--answer", "--port", pty.path(), "--address", "00-03"},
        runtime_->path());
    QCOMPARE(display.NextLine(), "line=" + pty.path());
    for (const char* address : {"00", "03", "04", "02"}) {
      pty.write(QByteArray("\x02") + address + "0000" + address + "\x03");
      const QString line = display.NextLine();
      if (QByteArray(address) == "04") {
        QCOMPARE(line, QStringLiteral("rejected: ramka dla innego adresu (04)"));
        continue;
      }
      QCOMPARE(line, QStringLiteral("address=%1 dots=00 attribute=00 shown=\"      %1\"")
                         .arg(QLatin1String(address)));
      QCOMPARE(pty.read(1), QByteArray("\x06"));
    }
    QCOMPARE(pty.available(), QByteArray());
  }

  // On its own line the answer goes back to the peer that opened the link.
  void answersOnItsOwnLine() {
    DisplayProcess display({"--no-window", "--print", "--answer"}, runtime_->path());
    const QString link = runtime_->path() + "/tovik-display";
    QCOMPARE(display.NextLine(), "line=" + link);
    const int peer = open(link.toLocal8Bit().constData(), O_RDWR | O_NOCTTY);
    QVERIFY(peer >= 0);
    const std::string frame =
        "\x02"
        "0000001234\x03";
    QVERIFY(support::WriteAll(peer, frame));
    QCOMPARE(display.NextLine(),
             QStringLiteral("address=00 dots=00 attribute=00 shown=\"    1234\""));
    QCOMPARE(support::ReadExactly(peer, 1), std::string("\x06"));
    close(peer);
  }

  void commandLine_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");
    QTest::newRow("help") << QStringList{"--help"} << 0 << "Użycie: tovik-display [opcje]"
                          << "";
    QTest::newRow("version") << QStringList{"--version"} << 0
                             << "tovik-display " TOVIK_VERSION_TEXT "\n"
                             << "";
    QTest::newRow("unknown option")
        << QStringList{"--frobnicate"} << 2 << ""
        << "tovik-display: nieznana opcja \"--frobnicate\" (lista opcji: --help)\n";
    QTest::newRow("port that is no serial line")
        << QStringList{"--no-window", "--port", "/dev/null"} << 1 << ""
        << "tovik-display: nie można otworzyć portu /dev/null: /dev/null nie jest linią "
           "szeregową\n";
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
  // The windows made, the main window's port open on the display's line.
  static bool OpenOnDisplay(const QString& link) {
    CreateWindows();
    Form1->show();
    Form1->SerialPort1->SetCommPort(link.toStdString());
    Form1->SerialPort1->SetActive(true);
    return Form1->SerialPort1->Active();
  }
  // The port let go, the saved name as it was, the windows gone.
  static void CloseWindows() {
    Form1->SerialPort1->SetActive(false);
    Form1->SerialPort1->SetCommPort("COM2");
    DestroyWindows();
  }

  std::unique_ptr<QTemporaryDir> runtime_;
};

int main(int argc, char* argv[]) {
  return support::qt::RunTests<TestDisplayEndToEnd>(
      argc, argv, [] { SetApplicationTitle(QString(kTovikTitle)); });
}

#include "tst_display_e2e.moc"
