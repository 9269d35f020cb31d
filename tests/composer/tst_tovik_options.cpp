// Tovik's command line: the options read before any window, the program's answers to them, and
// a port given for one run.
#include <QApplication>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "common/ErrorBox.h"
#include "composer/AppWindows.h"
#include "composer/DisplayCheck.h"
#include "composer/TovikOptions.h"
#include "composer/ZTRTp.h"
#include "monitor/Terminal.h"
#include "tests/support/qt/FarEnd.h"
#include "tests/support/qt/ModalCloser.h"
#include "tests/support/qt/TestMain.h"

using support::qt::FarEnd;
using support::qt::ModalCloser;

// Runs Tovik's option handling at three levels: ParseTovikOptions called directly, the built
// program started as a child process, and the application's windows created inside the test. In
// the table-driven tests Qt Test fills the rows from the function ending in _data, then calls the
// matching slot once per row. The parser tests flatten the returned options into one line of text,
// so a single compare also catches a field that changed when it should not have. The port tests
// work on the global Form1 and Fterminal, which are used between CreateWindows and DestroyWindows,
// and they depend on the saved port being put back.
class TestTovikOptions : public QObject {
  Q_OBJECT

 private slots:
  void parse_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("expected");
    QTest::newRow("none") << QStringList{} << "port=- help=0 version=0 error=";
    QTest::newRow("port") << QStringList{"--port", "/dev/pts/3"}
                          << "port=/dev/pts/3 help=0 version=0 error=";
    QTest::newRow("port=") << QStringList{"--port=ttyUSB0"}
                           << "port=ttyUSB0 help=0 version=0 error=";
    // A repeated --port is no error; the later value replaces the earlier, so COM1 then COM3 gives
    // COM3.
    QTest::newRow("last port counts")
        << QStringList{"--port", "COM1", "--port", "COM3"} << "port=COM3 help=0 version=0 error=";
    QTest::newRow("help") << QStringList{"--help"} << "port=- help=1 version=0 error=";
    QTest::newRow("version") << QStringList{"--version"} << "port=- help=0 version=1 error=";
    QTest::newRow("unknown") << QStringList{"--verbose"}
                             << "port=- help=0 version=0 error=nieznana opcja \"--verbose\" "
                                "(lista opcji: --help)";
    QTest::newRow("a bare word") << QStringList{"COM1"}
                                 << "port=- help=0 version=0 error=nieznana opcja \"COM1\" "
                                    "(lista opcji: --help)";
    QTest::newRow("port without its name")
        << QStringList{"--port"} << "port=- help=0 version=0 error=opcja --port wymaga wartości";
    QTest::newRow("empty port name")
        << QStringList{"--port="} << "port=- help=0 version=0 error=opcja --port ma pustą wartość";
    // A name made of blanks counts as empty and leaves the port unset, hence "-" beside the error,
    // just as for "--port=".
    QTest::newRow("port name of spaces")
        << QStringList{"--port", "  "}
        << "port=- help=0 version=0 error=opcja --port ma pustą wartość";
    QTest::newRow("port name of one space")
        << QStringList{"--port= "} << "port=- help=0 version=0 error=opcja --port ma pustą wartość";
    // The argument holds a real ESC byte, while the expected message holds the four characters
    // \x1B. Printed raw, ESC [2J would clear the user's screen instead of showing what was typed.
    QTest::newRow("an option with an escape sequence")
        << QStringList{"--\x1b[2J"}
        << "port=- help=0 version=0 error=nieznana opcja \"--\\x1B[2J\" (lista opcji: --help)";
    QTest::newRow("value to --version")
        << QStringList{"--version=2"}
        << "port=- help=0 version=0 error=opcja --version nie przyjmuje wartości";
  }

  void parse() {
    QFETCH(QStringList, args);
    QFETCH(QString, expected);
    std::vector<std::string> list;
    for (const QString& a : args) list.push_back(a.toStdString());
    const TovikOptions o = ParseTovikOptions(list);
    // Successive arg() calls fill the lowest-numbered marker left in the string, including one
    // brought in by an earlier value. Row values must therefore not contain a percent sign
    // followed by a digit: a port named "%1" would take the help flag. An unset port prints as
    // "-", which keeps it distinct from an empty name.
    const QString got = QStringLiteral("port=%1 help=%2 version=%3 error=%4")
                            .arg(o.port ? QString::fromStdString(*o.port) : QStringLiteral("-"))
                            .arg(int(o.help))
                            .arg(int(o.version))
                            .arg(QString::fromStdString(o.error));
    QCOMPARE(got, expected);
  }

  // The session's files, the repeat and the end with it.
  void parseSession_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("expected");
    const QString none = "log=- capture=- repeat=- exit=0 error=";
    QTest::newRow("none") << QStringList{} << none;
    QTest::newRow("log and capture") << QStringList{"--log", "a.log", "--capture=b.bin"}
                                     << "log=a.log capture=b.bin repeat=- exit=0 error=";
    QTest::newRow("log without a file")
        << QStringList{"--log"}
        << "log=- capture=- repeat=- exit=0 error=opcja --log wymaga wartości";
    // Unlike --port, which has its own message for an empty value, --capture answers an empty
    // value with the same words as a missing one.
    QTest::newRow("empty capture") << QStringList{"--capture="}
                                   << "log=- capture=- repeat=- exit=0 error=opcja --capture "
                                      "wymaga wartości";
    // An interval without a count is stored with count 0, which stands for repeating until
    // stopped. Written out, "100x0" is refused below, so leaving the count off is the way to ask
    // for it.
    QTest::newRow("until stopped")
        << QStringList{"--repeat", "500"} << "log=- capture=- repeat=500x0 exit=0 error=";
    QTest::newRow("counted, ended") << QStringList{"--repeat=100x20", "--exit"}
                                    << "log=- capture=- repeat=100x20 exit=1 error=";
    // The smallest interval, 10 ms, with the largest count, 1000000. The separator may also be a
    // capital X.
    QTest::newRow("bounds") << QStringList{"--repeat", "10X1000000"}
                            << "log=- capture=- repeat=10x1000000 exit=0 error=";
    // The largest interval: 3600000 ms is 60 x 60 x 1000.
    QTest::newRow("an hour") << QStringList{"--repeat", "3600000"}
                             << "log=- capture=- repeat=3600000x0 exit=0 error=";
    // Values just past the limits (9, 3600001 and a count of 1000001), then malformed ones: a
    // missing half, a sign, a leading space, a second separator, an exponent, nothing at all. The
    // whole text has to match, so "100x2x3" is not cut down to 100x2, and a refused value leaves
    // repeat unset.
    for (const char* bad : {"9", "3600001", "100x0", "100x", "x5", "0x10", "-5", " 100",
                            "100x1000001", "100x2x3", "1e3", ""}) {
      QTest::newRow(qPrintable(QStringLiteral("refused \"%1\"").arg(bad)))
          << QStringList{"--repeat", bad}
          << QStringLiteral(
                 "log=- capture=- repeat=- exit=0 error=zła wartość opcji --repeat: "
                 "\"%1\" (lista opcji: --help)")
                 .arg(bad);
    }
    // exit=1 stands beside the error because the option itself was read properly; the complaint
    // comes from a later check of the options against one another.
    QTest::newRow("exit alone") << QStringList{"--exit"}
                                << "log=- capture=- repeat=- exit=1 error=opcja --exit wymaga "
                                   "powtarzania z liczbą wysyłek (--repeat MSxLICZBA) albo "
                                   "przebiegu sekwencji (--run)";
    // A repeat with count 0 has no end for --exit to wait for, so it is refused like --exit alone.
    // The parsed repeat is still reported as 500x0.
    QTest::newRow("exit with a repeat until stopped")
        << QStringList{"--exit", "--repeat", "500"}
        << "log=- capture=- repeat=500x0 exit=1 error=opcja --exit wymaga powtarzania z liczbą "
           "wysyłek (--repeat MSxLICZBA) albo przebiegu sekwencji (--run)";
    // Here exit stays 0: a value given to a plain switch is refused before the switch is set.
    QTest::newRow("value to --exit")
        << QStringList{"--exit=1"}
        << "log=- capture=- repeat=- exit=0 error=opcja --exit nie przyjmuje wartości";
  }

  void parseSession() {
    QFETCH(QStringList, args);
    QFETCH(QString, expected);
    std::vector<std::string> list;
    for (const QString& a : args) list.push_back(a.toStdString());
    const TovikOptions o = ParseTovikOptions(list);
    const auto text = [](const std::optional<std::string>& v) {
      return v ? QString::fromStdString(*v) : QStringLiteral("-");
    };
    const QString repeat =
        o.repeat ? QStringLiteral("%1x%2").arg(o.repeat->intervalMs).arg(o.repeat->count)
                 : QStringLiteral("-");
    // The three-argument arg() replaces %1 to %3 in one pass, so a marker inside a file name is
    // not filled by the other two. The later calls then fill %4 and %5.
    const QString got = QStringLiteral("log=%1 capture=%2 repeat=%3 exit=%4 error=%5")
                            .arg(text(o.log), text(o.capture), repeat)
                            .arg(int(o.exitWhenDone))
                            .arg(QString::fromStdString(o.error));
    QCOMPARE(got, expected);
  }

  // The sequence and its run, and what the end waits for.
  void parseRun_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("expected");
    QTest::newRow("sequence alone")
        << QStringList{"--sequence", "a.txt"} << "sequence=a.txt run=0 exit=0 error=";
    QTest::newRow("run, ended") << QStringList{"--sequence=a.txt", "--run", "--exit"}
                                << "sequence=a.txt run=1 exit=1 error=";
    // --exit comes before the --run that justifies it, so combinations can be judged only after
    // the whole list has been read.
    QTest::newRow("order free") << QStringList{"--exit", "--run", "--sequence", "a.txt"}
                                << "sequence=a.txt run=1 exit=1 error=";
    QTest::newRow("sequence without a file")
        << QStringList{"--sequence"}
        << "sequence=- run=0 exit=0 error=opcja --sequence wymaga "
           "wartości";
    // run=0 although --run follows: parsing stops at the first bad option, and what comes after it
    // is not read.
    QTest::newRow("empty sequence") << QStringList{"--sequence=", "--run"}
                                    << "sequence=- run=0 exit=0 error=opcja --sequence wymaga "
                                       "wartości";
    QTest::newRow("run without a sequence")
        << QStringList{"--run", "--exit"}
        << "sequence=- run=1 exit=1 error=opcja --run wymaga sekwencji (--sequence PLIK)";
    QTest::newRow("value to --run")
        << QStringList{"--sequence", "a.txt", "--run=1"}
        << "sequence=a.txt run=0 exit=0 error=opcja --run nie przyjmuje wartości";
    // --exit would be satisfied by either option here, so the conflict between the two senders is
    // what gets reported.
    QTest::newRow("run and repeat")
        << QStringList{"--sequence", "a.txt", "--run", "--repeat", "100x5", "--exit"}
        << "sequence=a.txt run=1 exit=1 error=opcji --run i --repeat nie można podać razem: oba "
           "wysyłają przez ten sam port";
    // Naming a sequence without --run sends nothing, so it gives --exit no end to wait for.
    QTest::newRow("exit with a sequence not run")
        << QStringList{"--sequence", "a.txt", "--exit"}
        << "sequence=a.txt run=0 exit=1 error=opcja --exit wymaga powtarzania z liczbą wysyłek "
           "(--repeat MSxLICZBA) albo przebiegu sekwencji (--run)";
    // --run without a sequence is an error in the row above, yet the error is empty here: asking
    // for help skips the checks between options. The help flag is not part of this test's text, so
    // the empty error is what shows it.
    QTest::newRow("help wins") << QStringList{"--run", "--help"}
                               << "sequence=- run=1 exit=0 error=";
  }

  void parseRun() {
    QFETCH(QStringList, args);
    QFETCH(QString, expected);
    std::vector<std::string> list;
    for (const QString& a : args) list.push_back(a.toStdString());
    const TovikOptions o = ParseTovikOptions(list);
    const QString got = QStringLiteral("sequence=%1 run=%2 exit=%3 error=%4")
                            .arg(o.sequence ? QString::fromStdString(*o.sequence) : "-")
                            .arg(int(o.run))
                            .arg(int(o.exitWhenDone))
                            .arg(QString::fromStdString(o.error));
    QCOMPARE(got, expected);
  }

  // The program itself: answers on the right stream with the right status, and no window (the
  // run has no display to show one on).
  void program_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");
    QTest::addColumn<QString>("display");  // DISPLAY; empty: none
    // VERSION_TEXT is joined to its neighbours as adjacent literals, so it has to be a macro that
    // expands to a string literal.
    QTest::newRow("version") << QStringList{"--version"} << 0 << "Tovik " VERSION_TEXT "\n"
                             << ""
                             << "";
    // The expected text comes from the function in the code under test, so this row checks the
    // stream and the status, not the wording of the help.
    QTest::newRow("help") << QStringList{"--help"} << 0 << QString::fromStdString(TovikHelpText())
                          << ""
                          << "";
    // A mistake in the command line ends with status 2, a display that cannot be used with status
    // 1. Both leave standard output empty, so a script reading it gets no stray text.
    QTest::newRow("unknown option") << QStringList{"--colour"} << 2 << ""
                                    << "tovik: nieznana opcja \"--colour\" (lista opcji: --help)\n"
                                    << "";
    // Said in one line, before Qt would end the process with a core dump.
    QTest::newRow("no display") << QStringList{} << 1 << ""
                                << "tovik: potrzebny jest ekran (X11 lub Wayland), a zmienne "
                                   "DISPLAY i WAYLAND_DISPLAY są puste; bez ekranu: xvfb-run "
                                   "tovik\n"
                                << "";
    // The options are valid, so the run gets as far as the display. The row relies on no X server
    // listening as display 4093, and the message names the display that was tried.
    QTest::newRow("a display that does not answer")
        << QStringList{"--port", "COM3"} << 1 << ""
        << "tovik: potrzebny jest ekran (X11 lub Wayland), a nie można go otworzyć "
           "(DISPLAY=:4093)\n"
        << ":4093";
  }

  void program() {
    QFETCH(QStringList, args);
    QFETCH(int, status);
    QFETCH(QString, out);
    QFETCH(QString, err);
    QFETCH(QString, display);
    QProcess tovik;
    // The child inherits the tester's environment except for the display settings. Both display
    // variables have to go, since either would count as a screen and the "no display" row would
    // fail on a desktop.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("DISPLAY");
    if (!display.isEmpty()) env.insert("DISPLAY", display);
    env.remove("WAYLAND_DISPLAY");
    env.insert("QT_QPA_PLATFORM", "xcb");  // a window would fail to open
    tovik.setProcessEnvironment(env);
    tovik.start(TOVIK_PROGRAM, args);
    // False when the program did not start or is still running after 10 seconds, for instance
    // because it entered its event loop instead of answering.
    QVERIFY(tovik.waitForFinished(10000));
    // Checked before the exit code, which means nothing after a crash.
    QCOMPARE(tovik.exitStatus(), QProcess::NormalExit);
    QCOMPARE(tovik.exitCode(), status);
    QCOMPARE(QString::fromUtf8(tovik.readAllStandardOutput()), out);
    QCOMPARE(QString::fromUtf8(tovik.readAllStandardError()), err);
  }

  // With XDG_RUNTIME_DIR unset, Qt would warn at every start: the folder it falls back to is
  // named for it, and it finds that folder without a word.
  void runtimeFolderWithoutWarning() {
    // qgetenv gives a null array for an unset variable and an empty one for a variable set to
    // nothing. The isNull() tests below use that to restore either state exactly.
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    const QByteArray tmp = qgetenv("TMPDIR");
    QTemporaryDir temp;
    // A fresh temporary folder means the runtime folder cannot be left over from an earlier run,
    // with permissions that would hide a mistake.
    qputenv("TMPDIR", temp.path().toLocal8Bit());
    qunsetenv("XDG_RUNTIME_DIR");
    // The message handler is a plain function pointer, so its lambda cannot capture. A static
    // local can be used without capture, but it outlives the call and has to be cleared first.
    static QStringList warnings;
    warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& text) { warnings.append(text); });
    // Has to come before the lookup below, which is where Qt would warn about the unset variable.
    NameRuntimeFolder();
    const QString found = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    // The handler and both variables are restored before the first check, because a failed
    // QCOMPARE returns from the function at once and would leave them changed for the tests that
    // follow.
    qInstallMessageHandler(previous);
    tmp.isNull() ? qunsetenv("TMPDIR") : qputenv("TMPDIR", tmp);
    runtime.isNull() ? qunsetenv("XDG_RUNTIME_DIR") : qputenv("XDG_RUNTIME_DIR", runtime);
    QCOMPARE(warnings, QStringList());
    QVERIFY2(found.startsWith(temp.path() + "/runtime-"), qPrintable(found));
    // In Qt's permission flags the low two hex digits are group and others, so the mask 0x0077
    // must leave nothing: the folder is open to its owner alone.
    QCOMPARE(QFileInfo(found).permissions() & QFileDevice::Permissions(0x0077),
             QFileDevice::Permissions());
  }

  // --port opens the port for this run; the saved port stays unless the dialog chose one.
  void portForThisRun() {
    // Provides a port that can really be opened; it must outlive the windows that use its path.
    FarEnd pty;
    QVERIFY(pty.ok());
    const std::string path = pty.path().toStdString();
    CreateWindows();
    const std::string saved = Form1->SerialPort1->CommPort();
    // If the saved port were already this path, the later checks could not tell a port for one run
    // from a saved one.
    QVERIFY(saved != path);
    DestroyWindows();

    CreateWindows(path);
    QCOMPARE(Form1->SerialPort1->CommPort(), path);
    QVERIFY(Form1->SerialPort1->Active());
    // The opening is in the terminal as the windows are made, and shown when it first opens.
    const TerminalLines& lines = Fterminal->Terminal->Lines();
    // The space at the end closes the name, so a path ending in /3 does not match a line about one
    // ending in /31.
    const std::string opened = "otwarty " + path + " ";
    size_t told = 0;
    for (size_t i = 0; i < lines.Count(); ++i)
      if (lines.Line(i).starts_with("    Port  ") &&
          lines.Line(i).find(opened) != std::string_view::npos)
        ++told;
    // Exactly one line: zero would mean the opening went unreported, two that it was reported
    // again.
    QCOMPARE(told, size_t(1));
    Form1->Button2Click();
    QVERIFY(QTest::qWaitForWindowExposed(Fterminal));
    QString shown;
    // The lines above are the terminal's stored text; this gathers what its rows display, so a
    // message that was stored but not drawn is caught too.
    for (size_t row = 0; row < Fterminal->Terminal->Rows(); ++row)
      shown += Fterminal->Terminal->RowText(row);
    QVERIFY2(shown.contains(QString::fromStdString(opened)), qPrintable(shown));
    DestroyWindows();
    CreateWindows();
    // Created without a path, the windows come back with the earlier saved port, so the one-run
    // port was not kept.
    QCOMPARE(Form1->SerialPort1->CommPort(), saved);
    DestroyWindows();

    // "OK" in the dialog is the operator's choice, even of the same port.
    CreateWindows(path);
    {
      // The closer has to exist before the click, since a modal dialog holds up the caller until
      // it is closed. The braces end its life right after.
      ModalCloser closer([](QDialog* dialog) { dialog->accept(); });
      Form1->BasicSettingsBtnClick();
    }
    QCOMPARE(Form1->SerialPort1->CommPort(), path);
    DestroyWindows();
    CreateWindows();
    // The same restart as before, with the opposite result: accepting the dialog made the port the
    // saved one although its name did not change.
    QCOMPARE(Form1->SerialPort1->CommPort(), path);
    // Puts back the name read at the start, while Form1 still exists. The port is closed before
    // its name is changed.
    Form1->SerialPort1->SetActive(false);
    Form1->SerialPort1->SetCommPort(saved);
    DestroyWindows();
  }

  // A name that is no serial line fails to open as it does from the dialog; nothing is saved.
  void portThatFails() {
    CreateWindows();
    const std::string saved = Form1->SerialPort1->CommPort();
    DestroyWindows();
    // /dev/null exists and can be opened as a file but is not a terminal device, so the failure
    // does not depend on a missing path or on the hardware present.
    CreateWindows(std::string("/dev/null"));
    // The failed name still shows as the current port while the port is inactive; the restart
    // below then checks that it was not saved.
    QCOMPARE(Form1->SerialPort1->CommPort(), std::string("/dev/null"));
    QVERIFY(!Form1->SerialPort1->Active());
    DestroyWindows();
    CreateWindows();
    QCOMPARE(Form1->SerialPort1->CommPort(), saved);
    DestroyWindows();
  }
};

// The title is handed over as a callback, so RunTests decides when it is set.
int main(int argc, char* argv[]) {
  return support::qt::RunTests<TestTovikOptions>(argc, argv,
                                                 [] { SetApplicationTitle(QString(kTovikTitle)); });
}

#include "tst_tovik_options.moc"
