// The session's file and the received bytes' file: what they hold against the terminal's lines,
// appending, the files refused, and a write that fails stopping the file alone.
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include "common/QtText.h"
#include "monitor/SessionLog.h"
#include "tests/monitor/RecordedLines.h"

namespace {

// A file that cannot be opened gives a marker text, so it is not mistaken for an empty one in a
// comparison.
QByteArray ReadAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// The file's lines after its first, the header times' milliseconds taken out.
QStringList WithoutMillis(const QByteArray& text) {
  // A text ending in a newline splits into one empty piece too many, which is dropped first. Then
  // the opening line goes, since the terminal has no counterpart for it.
  QStringList lines = QString::fromUtf8(text).split('\n');
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  if (!lines.isEmpty()) lines.removeFirst();
  static const QRegularExpression millis(R"((\d\d:\d\d:\d\d)\.\d\d\d)");
  // Keeps the captured hours, minutes and seconds and drops the fraction: 14:05:09.123 becomes
  // 14:05:09, as the terminal shows it.
  for (QString& line : lines) line.replace(millis, "\\1");
  return lines;
}

// The terminal's lines are in code page 1250 and the file is in UTF-8, so both are brought to
// QString before they are compared.
QStringList Decoded(const QList<QByteArray>& lines) {
  QStringList out;
  for (const QByteArray& line : lines)
    out += FromCp1250(std::string_view(line.data(), line.size()));
  return out;
}

std::string Path(const QString& path) {
  return path.toStdString();
}

}  // namespace

// The tests that write files do so in a temporary folder of their own, with a SessionRecords that
// feeds a RecordedLines and the file from the same calls. An empty string from StartLog or
// StartCapture means success; otherwise it is the reason for the refusal.
class TestSessionLog : public QObject {
  Q_OBJECT

 private slots:
  void fileHoldsTheTerminalsLines();
  void appendingKeepsWhatWasThere();
  void refused_data();
  void refused();
  void fullFileStopsOnlyTheFile();
  void removedFileStopsTheFile();
  void rawBytesAlone();
  void captureName_data();
  void captureName();
};

void TestSessionLog::fileHoldsTheTerminalsLines() {
  QTemporaryDir dir;
  const QString path = dir.filePath("sesja.log");
  RecordedLines terminal;
  SessionRecords records(terminal);
  // Set before StartLog, because these words end the file's opening line.
  records.DescribeSession = [] {
    return std::string("Tovik v. 1.2.3.4 : Port COM3 9600 8N1 otwarty");
  };
  records.AddPortLine("before the file");
  QCOMPARE(records.StartLog(Path(path)), std::string());
  // Starting the log adds a port line to the terminal and to the file, so the comparison begins
  // with that line and leaves out the one added before.
  const qsizetype from = terminal.lines.size() - 1;  // the port line telling of the file
  // The literal is split because a hex escape takes in every hex digit after it, so the digits
  // would become part of \x02. The 12 bytes are the two control bytes and ten digits.
  records.AddSent(1, "",
                  std::string("\x02"
                              "0000001234\x03",
                              12));
  records.AddSent(2, " nie wyslano: port zamkniety", "AB");
  // The length is given because of the zero byte: five escaped bytes and the five characters of
  // the text make 10.
  records.AddReceived(false, std::string("\x06\x00\x7f\xb9\xea zolc", 10));
  records.AddReceived(true, std::string(40, '\xff'));
  records.AddPortLine("\xb3\xb9\x9c");  // code page 1250 "łąś"
  records.AddTestLine(
      "adres 01: wys\xb3"
      "ano 3");
  records.StopLog();
  records.AddPortLine("after the file");

  const QByteArray file = ReadAll(path);
  QVERIFY2(file.startsWith("Zapis od "), file.constData());
  QVERIFY(file.split('\n').first().endsWith(" : Tovik v. 1.2.3.4 : Port COM3 9600 8N1 otwarty"));
  // Every header of the file carries milliseconds.
  const QStringList fileLines = QString::fromUtf8(file).split('\n');
  int stamped = 0;
  for (const QString& line : fileLines)
    stamped += line.contains(QRegularExpression(R"(\d\d:\d\d:\d\d\.\d\d\d)")) ? 1 : 0;
  // In order: the opening line, the port line of the start, two sent, two received, a port line, a
  // test line, and the line StopLog adds.
  QCOMPARE(stamped, 1 + 1 + 2 + 2 + 1 + 1 + 1);
  QVERIFY(!file.contains('\r'));
  QVERIFY(file.contains("łąś"));

  // Stops one short of the end, as the last terminal line was added after the file was closed.
  const QStringList expected = Decoded(terminal.lines.mid(from, terminal.lines.size() - from - 1));
  QCOMPARE(WithoutMillis(file), expected);
}

// The second session must leave every byte of the first in place, which is why the later content
// is checked to start with the earlier one. Each session adds an opening line of its own.
void TestSessionLog::appendingKeepsWhatWasThere() {
  QTemporaryDir dir;
  const QString path = dir.filePath("sesja.log");
  {
    // The block closes the file, which flushes the text before the log opens the same path.
    QFile earlier(path);
    QVERIFY(earlier.open(QIODevice::WriteOnly));
    earlier.write("earlier day\n");
  }
  RecordedLines terminal;
  SessionRecords records(terminal);
  QCOMPARE(records.StartLog(Path(path)), std::string());
  records.AddSent(1, "", "1234");
  records.StopLog();
  const QByteArray once = ReadAll(path);
  QCOMPARE(records.StartLog(Path(path)), std::string());
  records.AddSent(2, "", "5678");
  records.StopLog();
  const QByteArray twice = ReadAll(path);
  QVERIFY(once.startsWith("earlier day\nZapis od "));
  QVERIFY(twice.startsWith(once));
  QCOMPARE(twice.count("Zapis od "), 2);
}

void TestSessionLog::refused_data() {
  QTest::addColumn<QString>("kind");
  QTest::newRow("symbolic link") << "link";
  QTest::newRow("device") << "device";
  QTest::newRow("named pipe") << "fifo";
  QTest::newRow("folder") << "folder";
  QTest::newRow("missing folder") << "missing";
}

// Whatever the path is, the refusal must leave no trace: no logging, no terminal line and an
// unchanged target. The target matters most in the link row, where following the link would append
// to it.
void TestSessionLog::refused() {
  QFETCH(QString, kind);
  QTemporaryDir dir;
  const QString target = dir.filePath("target.log");
  {
    QFile file(target);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("kept\n");
  }
  QString path = dir.filePath("chosen.log");
  if (kind == "link") QVERIFY(QFile::link(target, path));
  if (kind == "device") path = "/dev/null";
  // Nobody reads from this pipe, so a plain blocking open for writing would hang the test here
  // instead of returning a reason.
  if (kind == "fifo") QCOMPARE(::mkfifo(path.toLocal8Bit().constData(), 0600), 0);
  if (kind == "folder") path = dir.path();
  if (kind == "missing") path = dir.filePath("gone/chosen.log");
  RecordedLines terminal;
  SessionRecords records(terminal);
  const std::string why = records.StartLog(Path(path));
  QVERIFY(!why.empty());
  QVERIFY(!records.Logging());
  QVERIFY(terminal.lines.isEmpty());
  // The capture must refuse the same path in the same words as the log.
  QCOMPARE(records.StartCapture(Path(path)), why);
  QCOMPARE(ReadAll(target), QByteArray("kept\n"));
}

// A file past the size the process may write fails as a full disk does: the file stops, says
// why and where once, and the terminal goes on. Run in a child, whose limit is its own.
void TestSessionLog::fullFileStopsOnlyTheFile() {
  QTemporaryDir dir;
  const QString path = dir.filePath("pelny.log");
  const std::string file = Path(path);
  constexpr rlim_t kLimit = 4096;
  const pid_t child = ::fork();
  QVERIFY(child >= 0);
  // The child reports by exit code, since a failed check macro would return into the parent's test
  // run. It leaves through _exit, which skips destructors; that of the temporary folder would
  // delete the files the parent still has to read.
  if (child == 0) {
    // Writing past this limit also raises SIGXFSZ, which by default ends the process; the parent's
    // WIFEXITED check would show that.
    const rlimit limit{kLimit, kLimit};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(10);
    RecordedLines terminal;
    SessionRecords records(terminal);
    int stopped = 0;
    std::string told;
    records.OnFileStopped = [&](std::string_view words) {
      ++stopped;
      told = words;
    };
    if (!records.StartLog(file).empty()) ::_exit(11);
    // 64 bytes make four dump lines of 68 bytes with their newlines, 272 in all, so 4096 is passed
    // by the 16th record at the latest. The remaining ones show that the stop is told once.
    for (int i = 1; i <= 100; ++i) records.AddSent(i, "", std::string(64, 'x'));
    if (stopped != 1 || records.Logging()) ::_exit(12);
    const std::string expected = Cp1250FromUtf8(
        "zapis do pliku przerwany: plik osiągnął największy dozwolony rozmiar (" + file + ")");
    if (told != expected) ::_exit(13);
    // Each record whole in the terminal, and the port line after the one that failed.
    const int headers =
        int(std::count_if(terminal.lines.begin(), terminal.lines.end(),
                          [](const QByteArray& l) { return l.startsWith("Wyslane ["); }));
    if (headers != 100) ::_exit(14);
    int toldAt = -1;
    for (int i = 0; i < terminal.lines.size(); ++i)
      if (terminal.lines[i].endsWith(QByteArray::fromStdString(expected))) toldAt = i;
    // The message must be in the terminal but not last, which proves that records were still added
    // after the file stopped.
    if (toldAt < 0 || toldAt == terminal.lines.size() - 1) ::_exit(15);
    ::_exit(0);
  }
  int status = 0;
  QCOMPARE(::waitpid(child, &status, 0), child);
  QVERIFY2(WIFEXITED(status), "the child was ended by a signal");
  QCOMPARE(WEXITSTATUS(status), 0);
  const QByteArray kept = ReadAll(path);
  QVERIFY(kept.startsWith("Zapis od "));
  // The file is filled exactly to the limit, so its last record may be cut in the middle.
  QCOMPARE(qsizetype(kept.size()), qsizetype(kLimit));
}

// On Linux a file removed while open still accepts writes, so a write error alone would not reveal
// the loss. The first record after the removal must end the logging and name the path, while both
// records still reach the terminal.
void TestSessionLog::removedFileStopsTheFile() {
  QTemporaryDir dir;
  const QString folder = dir.filePath("sesje");
  QVERIFY(QDir().mkdir(folder));
  const QString path = folder + "/sesja.log";
  RecordedLines terminal;
  SessionRecords records(terminal);
  QString told;
  records.OnFileStopped = [&](std::string_view words) { told = FromCp1250(words); };
  QCOMPARE(records.StartLog(Path(path)), std::string());
  QVERIFY(QDir(folder).removeRecursively());
  records.AddSent(1, "", "1234");
  QVERIFY(!records.Logging());
  QVERIFY2(told.contains(path), qPrintable(told));
  records.AddSent(2, "", "1234");
  QCOMPARE(std::count_if(terminal.lines.begin(), terminal.lines.end(),
                         [](const QByteArray& l) { return l.startsWith("Wyslane ["); }),
           2);
}

// The capture takes the received bytes as they are, those with line errors included, without
// headers or added newlines: three bytes and then two give 5. Sent data, port lines and anything
// after StopCapture stay out.
void TestSessionLog::rawBytesAlone() {
  QTemporaryDir dir;
  const QString path = dir.filePath("sesja.bin");
  RecordedLines terminal;
  SessionRecords records(terminal);
  QCOMPARE(records.StartCapture(Path(path)), std::string());
  records.AddSent(1, "", "not this");
  records.AddReceived(false, std::string("\x00\x01\xff", 3));
  records.AddPortLine("nor this");
  records.AddReceived(true, "\r\n");
  records.StopCapture();
  records.AddReceived(false, "after");
  QCOMPARE(ReadAll(path), QByteArray("\x00\x01\xff\r\n", 5));
}

// Only an extension of the last path part is replaced. A dot in a folder name or at the start of a
// hidden file's name does not count as one, so .bin is appended there.
void TestSessionLog::captureName_data() {
  QTest::addColumn<QString>("log");
  QTest::addColumn<QString>("capture");
  QTest::newRow("log") << "/home/a/tovik-2026-12-17-143000.log"
                       << "/home/a/tovik-2026-12-17-143000.bin";
  QTest::newRow("no extension") << "/home/a/sesja"
                                << "/home/a/sesja.bin";
  QTest::newRow("dot in a folder") << "/home/a.b/sesja"
                                   << "/home/a.b/sesja.bin";
  QTest::newRow("hidden file") << "/home/a/.sesja"
                               << "/home/a/.sesja.bin";
  QTest::newRow("windows") << "C:\\Users\\a\\Documents\\s.txt"
                           << "C:\\Users\\a\\Documents\\s.bin";
}

void TestSessionLog::captureName() {
  QFETCH(QString, log);
  QFETCH(QString, capture);
  QCOMPARE(QString::fromStdString(CaptureNameFor(log.toStdString())), capture);
}

// Runs with a core application only, so no display is needed.
QTEST_GUILESS_MAIN(TestSessionLog)
#include "tst_session_log.moc"
