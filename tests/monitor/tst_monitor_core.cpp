/*
 * Checks how the monitor turns bytes and events into lines of text, and how many of those lines
 * the terminal keeps. Dumps and whole records are written into a RecordedLines, which deletes
 * nothing, and compared with lines spelled out by hand, or matched by pattern where the clock
 * decides the text. TerminalLines is instead fed lines of chosen lengths, because its rule counts
 * display lines after wrapping and empties the list at a limit. A test with a partner ending in
 * _data runs once per row of that partner, and its QFETCH names and types must match the columns
 * added there.
 */
#include <QRegularExpression>
#include <QTest>
#include <cstdlib>
#include <ctime>
#include <string>

#include "monitor/Headers.h"
#include "monitor/HexDump.h"
#include "monitor/Records.h"
#include "monitor/TerminalLines.h"
#include "tests/monitor/RecordedLines.h"

namespace {

// Expected in the text column in place of control bytes: the rows below want it for 00, 1F and 7F,
// while 20, 7E, 80, A0 and FF stay as they are.
const char kMark = 127;

// One expected dump line from its hex cells and its characters, each padded with spaces.
QByteArray DumpLine(const QByteArray& hexCells, const QByteArray& text) {
  // Sixteen cells of three characters give 48, the separator 3 and the text 16, so a full or a
  // short line comes to 67 characters. leftJustified does not cut, so expectations that are too
  // long would fail the size check in hexDump().
  return hexCells.leftJustified(48, ' ') + " : " + text.leftJustified(16, ' ');
}

// std::tm counts years from 1900 and months from 0, so December 2024 is stored as 124 and 11. The
// fields not set here, such as the weekday, stay zero.
std::tm Moment(int year, int month, int day, int hour, int minute, int second) {
  std::tm moment{};
  moment.tm_year = year - 1900;
  moment.tm_mon = month - 1;
  moment.tm_mday = day;
  moment.tm_hour = hour;
  moment.tm_min = minute;
  moment.tm_sec = second;
  return moment;
}

// The line rule looks at lengths, so the fill only tells the lines of the setup from those under
// test.
std::string Line(std::size_t length, char fill) {
  return std::string(length, fill);
}

}  // namespace

class TestMonitorCore : public QObject {
  Q_OBJECT

 private slots:
  void hexDump_data();
  void hexDump();
  void headers_data();
  void headers();
  void localNowIsLocalTime();
  void records_data();
  void records();
  void displayLinesOf_data();
  void displayLinesOf();
  void lineRule_data();
  void lineRule();
  void widthChangeRecountsWithoutDeleting();
  void reusedSlotsHoldOnlyTheNewLine();
};

// The rows go round the edges of the format: no bytes give no line at all, 16 fill one line, and
// the 17th opens a second one that is padded to the same width.
void TestMonitorCore::hexDump_data() {
  QTest::addColumn<QByteArray>("data");
  QTest::addColumn<QList<QByteArray>>("expected");

  QByteArray sixteen;
  for (char c = 'A'; c <= 'P'; ++c) sixteen += c;
  const QByteArray sixteenCells = " 41 42 43 44 45 46 47 48 49 4A 4B 4C 4D 4E 4F 50";

  QTest::newRow("empty") << QByteArray() << QList<QByteArray>{};
  QTest::newRow("16 bytes") << sixteen << QList<QByteArray>{DumpLine(sixteenCells, sixteen)};
  QTest::newRow("17 bytes") << sixteen + "Q"
                            << QList<QByteArray>{DumpLine(sixteenCells, sixteen),
                                                 DumpLine(" 51", "Q")};
  // The text must be wrapped in QByteArray before kMark is added to it: a char plus a bare literal
  // would move the pointer by 127 instead of joining the two.
  QTest::newRow("default frame") << QByteArray::fromHex("023030303030303132333403")
                                 << QList<QByteArray>{
                                        DumpLine(" 02 30 30 30 30 30 30 31 32 33 34 03",
                                                 kMark + QByteArray("0000001234") + kMark)};
  // Built from a count and a fill, because a QByteArray made from the literal alone would end at
  // the zero and be empty.
  QTest::newRow("byte 0") << QByteArray(1, '\0')
                          << QList<QByteArray>{DumpLine(" 00", QByteArray(1, kMark))};
  QTest::newRow("127 and 255") << QByteArray::fromHex("7fff")
                               << QList<QByteArray>{DumpLine(" 7F FF", kMark + QByteArray("\xff"))};
  QTest::newRow("upper case digits")
      << QByteArray::fromHex("0aabcdef")
      << QList<QByteArray>{DumpLine(" 0A AB CD EF", kMark + QByteArray("\xab\xcd\xef"))};
  QTest::newRow("text column limits")
      << QByteArray::fromHex("1f207e7f80a0")
      << QList<QByteArray>{
             DumpLine(" 1F 20 7E 7F 80 A0", kMark + QByteArray(" ~") + kMark + "\x80\xa0")};
  QTest::newRow("text column limits, whole line")
      << QByteArray::fromHex("001f207e7f80a0ff0a0941613039e99f")
      << QList<QByteArray>{DumpLine(" 00 1F 20 7E 7F 80 A0 FF 0A 09 41 61 30 39 E9 9F",
                                    QByteArray(2, kMark) + " ~" + kMark + "\x80\xa0\xff" +
                                        QByteArray(2, kMark) + "Aa09\xe9\x9f")};
  // 40 bytes split as 16, 16 and 8, and a zero byte must not end the dump early.
  QTest::newRow("40 bytes, zeros inside")
      << QByteArray(40, '\0')
      << QList<QByteArray>{DumpLine(QByteArray(" 00").repeated(16), QByteArray(16, kMark)),
                           DumpLine(QByteArray(" 00").repeated(16), QByteArray(16, kMark)),
                           DumpLine(QByteArray(" 00").repeated(8), QByteArray(8, kMark))};
}

void TestMonitorCore::hexDump() {
  QFETCH(QByteArray, data);
  QFETCH(QList<QByteArray>, expected);
  RecordedLines lines;
  // The length is passed explicitly, so zero bytes in the data reach the dump.
  HexDump(std::string_view(data.constData(), static_cast<std::size_t>(data.size())), lines);
  QCOMPARE(lines.lines, expected);
  for (const QByteArray& line : lines.lines) QCOMPARE(line.size(), 67);
}

void TestMonitorCore::headers_data() {
  QTest::addColumn<int>("kind");  // 0 sent, 1 received, 2 line error, 3 port line, 4 test line
  QTest::addColumn<int>("counter");
  QTest::addColumn<QDateTime>("moment");
  QTest::addColumn<QString>("expected");

  const QDateTime example(QDate(2024, 12, 14), QTime(14, 5, 9));
  QTest::newRow("sent 1") << 0 << 1 << example << "Wyslane [1]     Czas:  14:05:09";
  QTest::newRow("sent 10") << 0 << 10 << example << "Wyslane [10]     Czas:  14:05:09";
  QTest::newRow("sent largest") << 0 << 2147483647 << example
                                << "Wyslane [2147483647]     Czas:  14:05:09";
  QTest::newRow("received") << 1 << 0 << example << "    Odebrane  14.12.24 14:05:09 :";
  // The X takes the place of one of the two spaces after the word for a clean reception, so the
  // date starts in the same column in both headers.
  QTest::newRow("line error") << 2 << 0 << example << "    OdebraneX 14.12.24 14:05:09 :";
  // Day, month, year, hour, minute and second are all below ten here, so a missing leading zero in
  // any of them shows.
  QTest::newRow("leading zeros") << 1 << 0 << QDateTime(QDate(2009, 2, 3), QTime(7, 8, 4))
                                 << "    Odebrane  03.02.09 07:08:04 :";
  QTest::newRow("hour 13") << 0 << 7 << QDateTime(QDate(2024, 6, 30), QTime(13, 0, 0))
                           << "Wyslane [7]     Czas:  13:00:00";
  QTest::newRow("hour 23") << 2 << 0 << QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59))
                           << "    OdebraneX 31.12.99 23:59:59 :";
  QTest::newRow("midnight") << 1 << 0 << QDateTime(QDate(2000, 1, 1), QTime(0, 0, 0))
                            << "    Odebrane  01.01.00 00:00:00 :";
  QTest::newRow("sent at midnight") << 0 << 5 << QDateTime(QDate(2000, 1, 1), QTime(0, 0, 0))
                                    << "Wyslane [5]     Czas:  00:00:00";
  QTest::newRow("port line") << 3 << 0 << QDateTime(QDate(2009, 2, 3), QTime(7, 8, 4))
                             << "    Port  03.02.09 07:08:04 : otwarty COM2";
  QTest::newRow("test line") << 4 << 0 << QDateTime(QDate(2009, 2, 3), QTime(7, 8, 4))
                             << "    Test  03.02.09 07:08:04 : otwarty COM2";
}

void TestMonitorCore::headers() {
  QFETCH(int, kind);
  QFETCH(int, counter);
  QFETCH(QDateTime, moment);
  QFETCH(QString, expected);
  const std::tm tm = Moment(moment.date().year(), moment.date().month(), moment.date().day(),
                            moment.time().hour(), moment.time().minute(), moment.time().second());
  // The counter reaches only the sent header; the rows of the other kinds carry 0 as a filler.
  // Both text lines get the same words, so they differ by their label alone.
  const std::string header = kind == 0   ? SentHeader(counter, tm)
                             : kind == 1 ? ReceivedHeader(tm)
                             : kind == 2 ? LineErrorHeader(tm)
                             : kind == 3 ? PortLine(tm, "otwarty COM2")
                                         : TestLine(tm, "otwarty COM2");
  QCOMPARE(QString::fromStdString(header), expected);
}

void TestMonitorCore::records_data() {
  QTest::addColumn<int>("kind");  // sent, received, line error, port line, test line
  QTest::addColumn<QByteArray>("bytes");
  QTest::addColumn<QString>("first");
  const QByteArray frame = QByteArray::fromHex("023030303030303132333403");
  // One byte more than a dump line holds, so the record must carry two dump lines.
  const QByteArray seventeen = "ABCDEFGHIJKLMNOPQ";
  QTest::newRow("sent") << 0 << frame << R"(^Wyslane \[7\]     Czas:  \d\d:\d\d:\d\d$)";
  QTest::newRow("sent, cannot leave")
      << 1 << frame << R"(^Wyslane \[7\]     Czas:  \d\d:\d\d:\d\d - NIE WYSLANE: port zamkniety$)";
  QTest::newRow("received") << 2 << seventeen
                            << R"(^    Odebrane  \d\d\.\d\d\.\d\d \d\d:\d\d:\d\d :$)";
  QTest::newRow("line error") << 3 << seventeen
                              << R"(^    OdebraneX \d\d\.\d\d\.\d\d \d\d:\d\d:\d\d :$)";
  QTest::newRow("port line") << 4 << QByteArray()
                             << R"(^    Port  \d\d\.\d\d\.\d\d \d\d:\d\d:\d\d : otwarty COM2$)";
  QTest::newRow("test line") << 5 << QByteArray()
                             << R"(^    Test  \d\d\.\d\d\.\d\d \d\d:\d\d:\d\d : otwarty COM2$)";
}

// A record is its header stamped now, then the dump of its bytes; a port line stands alone.
void TestMonitorCore::records() {
  QFETCH(int, kind);
  QFETCH(QByteArray, bytes);
  QFETCH(QString, first);
  RecordedLines lines;
  LineRecords records(lines);
  const std::string_view data(bytes.constData(), std::size_t(bytes.size()));
  if (kind <= 1) records.AddSent(7, kind == 1 ? " - NIE WYSLANE: port zamkniety" : "", data);
  if (kind == 2 || kind == 3) records.AddReceived(kind == 3, data);
  if (kind == 4) records.AddPortLine("otwarty COM2");
  if (kind == 5) records.AddTestLine("otwarty COM2");
  // The expected dump comes from HexDump itself, whose format hexDump() checks separately; here
  // only the joining of header and dump is tested. Port and test lines have no bytes, so their
  // dump is empty and the record must be exactly one line.
  RecordedLines dump;
  HexDump(data, dump);
  // Has to come before lines[0] is read: a failed comparison leaves the test, and a passed one
  // proves there is at least one line.
  QCOMPARE(lines.lines.size(), 1 + dump.lines.size());
  QVERIFY2(QRegularExpression(first).match(QString::fromLatin1(lines.lines[0])).hasMatch(),
           lines.lines[0].constData());
  QCOMPARE(lines.lines.mid(1), dump.lines);
}

void TestMonitorCore::localNowIsLocalTime() {
  // A zone far from UTC, so that UTC in place of local time shows.
  qputenv("TZ", "XYZ-05:30");
  // In a POSIX TZ value the sign is what must be added to local time to reach UTC, so -05:30 means
  // east of Greenwich: 5.5 hours, or 19800 seconds ahead. tzset makes the C library take up the
  // new value, which stays set for the rest of the process.
  tzset();
  const std::time_t before = std::time(nullptr);
  std::tm now = LocalNow();
  const std::time_t after = std::time(nullptr);
  QCOMPARE(now.tm_gmtoff, 19800L);
  // mktime reads the fields as local time, so the way back must land between the two clock
  // readings. The bounds are inclusive because a whole call usually fits within one second.
  const std::time_t back = std::mktime(&now);
  QVERIFY(before <= back && back <= after);
}

// The count is the length divided by the width, rounded up: 67 characters at width 33 fill two
// lines and leave one character for a third. An empty line still takes one, and a width of 0 is
// counted as if it were 1, which avoids a division by zero.
void TestMonitorCore::displayLinesOf_data() {
  QTest::addColumn<int>("length");
  QTest::addColumn<int>("width");
  QTest::addColumn<int>("expected");
  QTest::newRow("empty line") << 0 << 74 << 1;
  QTest::newRow("exactly the width") << 74 << 74 << 1;
  QTest::newRow("one more than the width") << 75 << 74 << 2;
  QTest::newRow("dump line at 33") << 67 << 33 << 3;
  QTest::newRow("dump line at 67") << 67 << 67 << 1;
  QTest::newRow("no room at all") << 33 << 0 << 33;
}

void TestMonitorCore::displayLinesOf() {
  QFETCH(int, length);
  QFETCH(int, width);
  QFETCH(int, expected);
  QCOMPARE(TerminalLines::DisplayLinesOf(static_cast<std::size_t>(length), width),
           static_cast<std::size_t>(expected));
}

// An append that brings the total of display lines to 300 or more removes everything, the new line
// included, and the next append starts from nothing. In the first row 298 lines and the header
// make 299, the 67 characters reach 300 and empty the list, and the 66 characters are left alone.
void TestMonitorCore::lineRule_data() {
  QTest::addColumn<int>("width");
  QTest::addColumn<int>("before");         // dump lines (67 characters) already there
  QTest::addColumn<QList<int>>("record");  // lengths of the lines then appended
  QTest::addColumn<int>("remaining");
  QTest::addColumn<int>("lastLength");  // length of the last line left, -1 for none

  const int designed = TerminalLines::kDesignedWidthInChars;
  QTest::newRow("298 and a record of 3 leave 1")
      << designed << 298 << QList<int>{33, 67, 66} << 1 << 66;
  QTest::newRow("299 lines stay") << designed << 298 << QList<int>{33} << 299 << 33;
  QTest::newRow("the 300th line empties") << designed << 299 << QList<int>{31} << 0 << -1;
  QTest::newRow("a header alone after emptying")
      << designed << 299 << QList<int>{31, 33} << 1 << 33;
  // At width 40 a dump line of 67 characters wraps into two, so 149 of them count as 298. One
  // short line makes 299 and stays, whereas another wrapped one makes 300 and empties the list.
  QTest::newRow("wrapped lines count twice") << 40 << 149 << QList<int>{33} << 150 << 33;
  QTest::newRow("wrapped line reaching 300") << 40 << 149 << QList<int>{67} << 0 << -1;
  QTest::newRow("wrapped line passing 300") << 40 << 149 << QList<int>{67, 41} << 1 << 41;
  // A single line that alone fills 300 display lines is removed as well, even from an empty list.
  QTest::newRow("one line too long for the view")
      << designed << 0 << QList<int>{300 * designed} << 0 << -1;
}

void TestMonitorCore::lineRule() {
  QFETCH(int, width);
  QFETCH(int, before);
  QFETCH(QList<int>, record);
  QFETCH(int, remaining);
  QFETCH(int, lastLength);

  TerminalLines lines(width);
  for (int i = 0; i < before; ++i) lines.Add(Line(67, 'd'));
  // Makes sure the setup itself stayed below the limit; otherwise the record would be added to a
  // list already emptied.
  QCOMPARE(lines.Count(), static_cast<std::size_t>(before));
  for (int length : record) lines.Add(Line(static_cast<std::size_t>(length), 'r'));

  QCOMPARE(lines.Count(), static_cast<std::size_t>(remaining));
  // The guard keeps Count() - 1 from wrapping round when no line is left.
  if (lastLength >= 0) QCOMPARE(lines.Line(lines.Count() - 1).size(), std::size_t(lastLength));
  // The total is added up again from the lines that remain, to catch a running count that was not
  // corrected when the list emptied.
  std::size_t display = 0;
  for (std::size_t i = 0; i < lines.Count(); ++i) {
    display += TerminalLines::DisplayLinesOf(lines.Line(i).size(), width);
  }
  QCOMPARE(lines.DisplayLines(), display);
  QVERIFY(lines.DisplayLines() < TerminalLines::kDisplayLimit);
}

// Narrowing may push the total past the limit without losing a line: 150 lines times three make
// 450. The limit is applied only at the next append.
void TestMonitorCore::widthChangeRecountsWithoutDeleting() {
  TerminalLines lines(TerminalLines::kDesignedWidthInChars);
  for (int i = 0; i < 150; ++i) lines.Add(Line(67, 'd'));
  QCOMPARE(lines.DisplayLines(), std::size_t(150));

  lines.SetWidthInChars(30);  // 67 characters take three display lines
  QCOMPARE(lines.Count(), std::size_t(150));
  QCOMPARE(lines.DisplayLines(), std::size_t(450));

  lines.Add(Line(10, 'x'));  // the next append finds 300 or more and empties
  QCOMPARE(lines.Count(), std::size_t(0));
  QCOMPARE(lines.DisplayLines(), std::size_t(0));

  // The emptying keeps the width of 30, so the same length still takes three display lines.
  lines.Add(Line(67, 'y'));
  QCOMPARE(lines.DisplayLines(), std::size_t(3));
}

// The 300th line empties the list, so the short lines that follow come after 67-character ones.
// Any remains of those would show in the comparisons, as would a line cut at its zero byte.
void TestMonitorCore::reusedSlotsHoldOnlyTheNewLine() {
  TerminalLines lines(TerminalLines::kDesignedWidthInChars);
  for (int i = 0; i < 300; ++i) lines.Add(Line(67, 'a'));
  // Taken after the emptying, so the change checked below comes from the two short appends.
  const auto revision = lines.Revision();
  lines.Add("short");
  lines.Add(std::string_view("\0b", 2));
  QVERIFY(lines.Revision() != revision);
  QCOMPARE(lines.Count(), std::size_t(2));
  QCOMPARE(lines.Line(0), std::string_view("short"));
  QCOMPARE(lines.Line(1), std::string_view("\0b", 2));
}

// No application object is created, as nothing here needs an event loop or a display.
QTEST_APPLESS_MAIN(TestMonitorCore)
#include "tst_monitor_core.moc"
