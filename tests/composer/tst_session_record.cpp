// The session's file and the repeat in the main window over real lines: the file against the
// terminal's copy, the repeat against the virtual display's printed frames, the program's end.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <sys/resource.h>

#include <algorithm>

#include "common/ErrorBox.h"
#include "common/QtText.h"
#include "composer/AppWindows.h"
#include "composer/ZTRTp.h"
#include "monitor/Terminal.h"
#include "tests/support/qt/FarEnd.h"
#include "tests/support/qt/ModalCloser.h"
#include "tests/support/qt/TestMain.h"
#include "tests/support/qt/Waits.h"

using support::qt::FarEnd;
using support::qt::ReturningLine;
using support::qt::WaitFor;

namespace {

// The display with its own line, printing each frame it takes.
class VirtualDisplay {
 public:
  explicit VirtualDisplay(const QString& runtime, const QStringList& more = {}) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_RUNTIME_DIR", runtime);
    process.setProcessEnvironment(env);
    process.start(TOVIK_DISPLAY, QStringList{"--no-window", "--print"} + more);
    line = NextLine().mid(5);  // "line=..."
  }
  ~VirtualDisplay() {
    process.terminate();
    process.waitForFinished(10000);
  }
  QString NextLine() {
    for (int i = 0; i < 100 && !process.canReadLine(); ++i) process.waitForReadyRead(100);
    return QString::fromUtf8(process.readLine()).chopped(1);
  }
  // Waits for count frames shown; the lines printed by then.
  QStringList Shown(int count) {
    QStringList lines;
    while (lines.filter("shown=").size() < count) {
      const QString next = NextLine();
      if (next.isEmpty()) break;
      lines += next;
    }
    return lines;
  }
  QProcess process;
  QString line;
};

QStringList TerminalCopy() {
  Fterminal->show();
  Fterminal->Terminal->Refresh();
  Fterminal->Terminal->SelectAll();
  return Fterminal->Terminal->SelectedText().split('\n');
}

int LinesContaining(const QString& text) {
  const TerminalLines& lines = Fterminal->Terminal->Lines();
  int n = 0;
  for (std::size_t i = 0; i < lines.Count(); ++i)
    n += lines.Line(i).find(ToCp1250(text)) != std::string_view::npos ? 1 : 0;
  return n;
}

// Sent headers with nothing after the time: packets on their way.
int PlainSentHeaders() {
  static const QRegularExpression plain(R"(^Wyslane \[\d+\]     Czas:  \d\d:\d\d:\d\d$)");
  const TerminalLines& lines = Fterminal->Terminal->Lines();
  int n = 0;
  for (std::size_t i = 0; i < lines.Count(); ++i)
    n += plain.match(QString::fromLatin1(lines.Line(i).data(), qsizetype(lines.Line(i).size())))
                 .hasMatch()
             ? 1
             : 0;
  return n;
}

}  // namespace

class TestSessionRecord : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    runtime_ = std::make_unique<QTemporaryDir>();
    QFile::setPermissions(runtime_->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
  void cleanup() {
    if (Form1) DestroyWindows();
  }

  // Sends, received clusters, port lines, a port change, a loss and a return: the file holds
  // what the terminal's copy gives, line for line, the times' milliseconds aside.
  void fileEqualsTheTerminalsCopy() {
    FarEnd pty;
    ReturningLine returning;
    QVERIFY(pty.ok());
    if (returning.name().isEmpty()) QSKIP(qPrintable(returning.why()));
    QVERIFY(returning.bringUp());
    CreateWindows(pty.path().toStdString());
    const QString path = runtime_->filePath("sesja.log");
    QCOMPARE(Fterminal->StartLog(path), QString());

    Form1->SendBtnClick();
    QVERIFY(WaitFor([] { return !Form1->Timer1->isActive(); }));
    QCOMPARE(pty.read(12).size(), 12);
    QVERIFY(pty.write(QByteArray("\x06zażółć", 7) + QByteArray(40, '\x7f')));
    QVERIFY(WaitFor([] { return LinesContaining("Odebrane ") > 0; }));
    Form1->Edit1->setText("12");
    Form1->SendBtnClick();
    QVERIFY(WaitFor([] { return !Form1->Timer1->isActive(); }));
    QCOMPARE(pty.read(10).size(), 10);

    Form1->SerialPort1->SetCommPort(returning.name().toStdString());
    QVERIFY(Form1->SerialPort1->Active());
    returning.takeAway();
    QVERIFY(WaitFor([] { return LinesContaining("utracony ") > 0; }));
    QVERIFY(returning.bringUp());
    QVERIFY(WaitFor([] { return Form1->SerialPort1->Active(); }));
    Form1->SendBtnClick();
    QVERIFY(WaitFor([] { return !Form1->Timer1->isActive(); }));
    Fterminal->Session().StopLog();

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QStringList logged = QString::fromUtf8(file.readAll()).split('\n');
    QCOMPARE(logged.takeLast(), QString());
    QVERIFY(logged.takeFirst().startsWith("Zapis od "));
    static const QRegularExpression millis(R"((\d\d:\d\d:\d\d)\.\d\d\d)");
    for (QString& line : logged) QVERIFY(line.replace(millis, "\\1").size() > 0);
    const QStringList copy = TerminalCopy();
    QVERIFY(logged.size() > 12);
    QVERIFY2(logged.size() < copy.size(), "the lines from before the file are not in it");
    QCOMPARE(logged, copy.mid(copy.size() - logged.size()));
    QVERIFY(logged.first().endsWith("zapis do pliku " + path));
  }

  // The file stops by itself: the main window's status line and a port line say why and
  // where, the port and the sends go on, and a new file clears the fault from the line.
  void fileFaultInTheStatusLine_data() {
    QTest::addColumn<bool>("full");
    QTest::addColumn<QString>("why");
    QTest::newRow("full disk") << true << "plik osiągnął największy dozwolony rozmiar";
    QTest::newRow("folder removed") << false << "plik lub jego folder usunięto";
  }

  void fileFaultInTheStatusLine() {
    QFETCH(bool, full);
    QFETCH(QString, why);
    FarEnd pty;
    QVERIFY(pty.ok());
    CreateWindows(pty.path().toStdString());
    Form1->show();
    const QString folder = runtime_->filePath("sesje");
    QVERIFY(QDir().mkdir(folder));
    const QString path = folder + "/sesja.log";
    QCOMPARE(Fterminal->StartLog(path), QString());
    const QString status = Form1->PortStatus->toolTip();
    QVERIFY(!status.contains("zapis"));

    rlimit before{};
    QCOMPARE(::getrlimit(RLIMIT_FSIZE, &before), 0);
    if (full) {
      // The process may grow no file past the log's present size: as a full disk for the log.
      rlimit limit = before;
      limit.rlim_cur = rlim_t(QFileInfo(path).size());
      QCOMPARE(::setrlimit(RLIMIT_FSIZE, &limit), 0);
    } else {
      QVERIFY(QDir(folder).removeRecursively());
    }
    Form1->SendBtnClick();
    QVERIFY(WaitFor([] { return !Form1->Timer1->isActive(); }));
    QCOMPARE(::setrlimit(RLIMIT_FSIZE, &before), 0);
    QVERIFY(!Fterminal->Session().Logging());

    const QString words = "zapis do pliku przerwany: " + why + " (" + path + ")";
    QCOMPARE(Form1->PortStatus->toolTip(), status + " – " + words);
    QCOMPARE(LinesContaining(words), 1);
    QCOMPARE(pty.read(12).size(), 12);
    QVERIFY(Form1->SerialPort1->Active());

    QCOMPARE(Fterminal->StartLog(runtime_->filePath("nowa.log")), QString());
    QCOMPARE(Form1->PortStatus->toolTip(), status);
  }

  // N sends give N frames on the display; the extra "Wyslij" is sent and not counted.
  void repeatLightsTheDisplay() {
    VirtualDisplay display(runtime_->path());
    QVERIFY(!display.line.isEmpty());
    CreateWindows(display.line.toStdString());
    QVERIFY(Form1->SerialPort1->Active());
    Form1->StartRepeat(30, 25);
    QVERIFY(WaitFor([] { return Form1->Repeat->Count().sent >= 5; }));
    QTest::mouseClick(Form1->SendBtn, Qt::LeftButton);
    QVERIFY(WaitFor([] { return !Form1->Repeat->Running(); }));
    const QStringList lines = display.Shown(26);
    QCOMPARE(lines.filter("shown=\"    1234\"").size(), 26);
    QCOMPARE(Form1->Repeat->Count().sent, 25u);
    QCOMPARE(Form1->Repeat->Count().sent + Form1->Repeat->Count().missed, 25u);
    QVERIFY(Form1->Repeat->Complete());
    QCOMPARE(PlainSentHeaders(), 26);
    QVERIFY(Form1->RepeatState->text().startsWith("wysłano 25 z 25"));
    QCOMPARE(LinesContaining("koniec powtarzania: "), 1);
  }

  // The line goes: the slots are missed, the wait told once, and the repeat goes on once the
  // same line is back; nothing is counted as sent that did not leave.
  void repeatWaitsForTheLine() {
    ReturningLine returning;
    if (returning.name().isEmpty()) QSKIP(qPrintable(returning.why()));
    QVERIFY(returning.bringUp());
    CreateWindows(returning.name().toStdString());
    QVERIFY(Form1->SerialPort1->Active());
    Form1->StartRepeat(20, 0);
    QVERIFY(WaitFor([] { return Form1->Repeat->Count().sent >= 3; }));
    returning.takeAway();
    QVERIFY(WaitFor([] { return LinesContaining("powtarzanie czeka na port") == 1; }));
    const uint32_t before = Form1->Repeat->Count().sent;
    QVERIFY(WaitFor([] { return Form1->Repeat->Count().missed >= 3; }));
    QCOMPARE(Form1->Repeat->Count().sent, before);
    QVERIFY(returning.bringUp());
    QVERIFY(WaitFor([&] { return Form1->Repeat->Count().sent >= before + 3; }));
    Form1->RepeatBtnClick();
    QVERIFY(!Form1->Repeat->Running());
    QCOMPARE(LinesContaining("powtarzanie czeka na port"), 1);
    // A write under way when the line went may have failed after its header was shown.
    const int plain = PlainSentHeaders();
    QVERIFY2(
        plain >= int(Form1->Repeat->Count().sent) && plain <= int(Form1->Repeat->Count().sent) + 1,
        qPrintable(QString("%1 %2").arg(plain).arg(Form1->Repeat->Count().sent)));
  }

  // A packet the composer refuses stops the repeat, told once.
  void refusedPacketStopsTheRepeat() {
    FarEnd pty;
    QVERIFY(pty.ok());
    CreateWindows(pty.path().toStdString());
    Form1->Lcyfr->setText("2");
    Form1->Edit1->setText("1234");
    support::qt::ModalCloser closer;
    Form1->StartRepeat(10, 0);
    QVERIFY(WaitFor([] { return !Form1->Repeat->Running(); }));
    QVERIFY(support::qt::PastTimersDueWithin(50));
    QCOMPARE(closer.boxes.size(), 1);
    QCOMPARE(closer.boxes[0].text, QStringLiteral("Za dlugi ciąg danych!"));
    QCOMPARE(Form1->Repeat->Count().sent, 0u);
    QCOMPARE(PlainSentHeaders(), 0);
  }

  // The program: the repeat from the command line ends it with its summary and status.
  void programEndsWithTheRepeat_data() {
    QTest::addColumn<QString>("port");  // "display": the display's line
    QTest::addColumn<QString>("repeat");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("out");
    QTest::addColumn<int>("shown");
    QTest::newRow("all sent") << "display"
                              << "100x20" << 0
                              << "tovik: powtarzanie zakończone: wysłano 20 z 20, spóźnione 0, "
                                 "pominięte 0\n"
                              << 20;
    QTest::newRow("no line") << "/nonexistent/line"
                             << "50x3" << 3
                             << "tovik: powtarzanie niepełne: wysłano 0 z 3, spóźnione 0, "
                                "pominięte 3\n"
                             << 0;
  }

  void programEndsWithTheRepeat() {
    QFETCH(QString, port);
    QFETCH(QString, repeat);
    QFETCH(int, status);
    QFETCH(QString, out);
    QFETCH(int, shown);
    VirtualDisplay display(runtime_->path());
    const QString log = runtime_->filePath("program.log");
    QProcess tovik;
    tovik.start(TOVIK_PROGRAM, {"--port", port == "display" ? display.line : port, "--repeat",
                                repeat, "--exit", "--log", log});
    QVERIFY(tovik.waitForFinished(30000));
    QCOMPARE(tovik.exitStatus(), QProcess::NormalExit);
    QCOMPARE(QString::fromUtf8(tovik.readAllStandardOutput()), out);
    QCOMPARE(tovik.exitCode(), status);
    QCOMPARE(display.Shown(shown).filter("shown=").size(), shown);
    QFile file(log);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll().count("\nWyslane ["), shown);
  }

  void programRefusesAFileItCannotWrite() {
    QProcess tovik;
    tovik.start(TOVIK_PROGRAM, {"--port", "/nonexistent/line", "--log", "/nonexistent/x.log"});
    QVERIFY(tovik.waitForFinished(30000));
    QCOMPARE(tovik.exitCode(), 2);
    QCOMPARE(QString::fromUtf8(tovik.readAllStandardError()),
             "tovik: nie można zapisywać do /nonexistent/x.log: nie ma takiego folderu\n");
  }

  // A sequence from the command line, run on a chain that answers: the frames in the file's
  // order, the summary and the status; without its line no step goes and the status says so.
  void programRunsASequence_data() {
    QTest::addColumn<QString>("port");  // "display": the chain's line
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("all sent") << "display" << 0
                              << "tovik: przebieg zakończony: wysłano 5, nie wysłano 0, "
                                 "odpowiedzi 0, bez odpowiedzi 0, z błędami 0\n"
                              << QStringList{"address=03 dots=00 attribute=00 shown=\"    1234\"",
                                             "address=00 dots=00 attribute=00 shown=\"      00\"",
                                             "address=02 dots=00 attribute=00 shown=\"      02\"",
                                             "rejected: ramka dla innego adresu (04)",
                                             "address=01 dots=00 attribute=00 shown=\"      01\""};
    QTest::newRow("no line") << "/nonexistent/line" << 3
                             << "tovik: przebieg niepełny: wysłano 0, nie wysłano 5, "
                                "odpowiedzi 0, bez odpowiedzi 0, z błędami 0\n"
                             << QStringList{};
  }

  void programRunsASequence() {
    QFETCH(QString, port);
    QFETCH(int, status);
    QFETCH(QString, out);
    QFETCH(QStringList, shown);
    VirtualDisplay display(runtime_->path(), {"--answer", "--address", "00-03"});
    const QString sequence = runtime_->filePath("łańcuch.txt");
    QFile file(sequence);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(
        "# the chain out of order, and an address no display has\r\n"
        "30 $020300001234$03\r\n"
        "30 $0200000000$03\n"
        "\n"
        "30 $0202000002$03\n"
        "30 $0204000004$03\n"
        "0 $0201000001$03\n");
    file.close();
    QProcess tovik;
    tovik.start(TOVIK_PROGRAM, {"--port", port == "display" ? display.line : port, "--sequence",
                                sequence, "--run", "--exit"});
    QVERIFY(tovik.waitForFinished(30000));
    QCOMPARE(tovik.exitStatus(), QProcess::NormalExit);
    // The offscreen platform speaks of the window shown; the program itself says nothing.
    const QString err = QString::fromUtf8(tovik.readAllStandardError());
    QVERIFY2(!err.contains("tovik:"), qPrintable(err));
    QCOMPARE(QString::fromUtf8(tovik.readAllStandardOutput()), out);
    QCOMPARE(tovik.exitCode(), status);
    QStringList lines;
    while (lines.size() < shown.size()) {
      const QString next = display.NextLine();
      if (next.isEmpty()) break;
      lines += next;
    }
    QCOMPARE(lines, shown);
  }

  // A file it cannot read is a usage error, told with the line and why; no frame goes.
  void programRefusesASequenceItCannotRead_data() {
    QTest::addColumn<QByteArray>("text");  // empty: no file
    QTest::addColumn<QString>("err");      // %1: the file
    QTest::newRow("no file") << QByteArray()
                             << "tovik: --sequence: nie można otworzyć pliku %1: nie ma takiego "
                                "pliku\n";
    QTest::newRow("bad line") << QByteArray("500 $020100001234$03\n# ok\n500\t$02$03\n")
                              << "tovik: --sequence: %1, wiersz 3: po czasie oczekiwania musi "
                                 "być jedna spacja, potem pakiet\n";
    QTest::newRow("no step to run")
        << QByteArray("# nothing\n\n") << "tovik: --sequence: plik %1 nie zawiera żadnego kroku\n";
  }

  void programRefusesASequenceItCannotRead() {
    QFETCH(QByteArray, text);
    QFETCH(QString, err);
    const QString sequence = runtime_->filePath("zły.txt");
    if (!text.isEmpty()) {
      QFile file(sequence);
      QVERIFY(file.open(QIODevice::WriteOnly));
      file.write(text);
    }
    FarEnd pty;
    QVERIFY(pty.ok());
    QProcess tovik;
    tovik.start(TOVIK_PROGRAM, {"--port", pty.path(), "--sequence", sequence, "--run", "--exit"});
    QVERIFY(tovik.waitForFinished(30000));
    QCOMPARE(QString::fromUtf8(tovik.readAllStandardError()), err.arg(sequence));
    QCOMPARE(tovik.readAllStandardOutput(), QByteArray());
    QCOMPARE(tovik.exitCode(), 2);
    QCOMPARE(pty.available(), QByteArray());
  }

 private:
  std::unique_ptr<QTemporaryDir> runtime_;
};

int main(int argc, char* argv[]) {
  return support::qt::RunTests<TestSessionRecord>(
      argc, argv, [] { SetApplicationTitle(QString(kTovikTitle)); });
}

#include "tst_session_record.moc"
