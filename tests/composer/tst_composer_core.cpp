// The main window's rules without widgets: conversions and field rules.
#include "composer/Fields.h"
#include "composer/StrToInt.h"
#include "composer/TerminalPlace.h"
#include "composer/TovikOptions.h"

#include <QOperatingSystemVersion>
#include <QtTest>

#include <string>

namespace {

// Passes the length along, so that a zero byte would not cut the comparison short.
QByteArray Bytes(const std::string& s) {
  return QByteArray(s.data(), qsizetype(s.size()));
}

}  // namespace

// Qt Test pairs each slot with the _data slot of the same name: the table is filled first, then
// the test runs once per row, fetching the columns by name. A column's name and type must
// therefore agree in both.
class TestComposerCore : public QObject {
  Q_OBJECT
 private slots:
  void strToInt_data();
  void strToInt();
  void strToIntRejects_data();
  void strToIntRejects();
  void markerLabel_data();
  void markerLabel();
  void markerLabelRejectsNonHex();
  void address_data();
  void address();
  void dataCut_data();
  void dataCut();
  void typingLimit_data();
  void typingLimit();
  void dataOverflow_data();
  void dataOverflow();
  void attributeBits();
  void terminalPlace_data();
  void terminalPlace();
  void helpNamesThisSystemsPorts_data();
  void helpNamesThisSystemsPorts();
};

void TestComposerCore::strToInt_data() {
  QTest::addColumn<QByteArray>("text");
  QTest::addColumn<int>("value");
  QTest::newRow("zero") << QByteArray("0") << 0;
  QTest::newRow("decimal") << QByteArray("123") << 123;
  QTest::newRow("leading spaces") << QByteArray("   42") << 42;
  QTest::newRow("minus") << QByteArray("-5") << -5;
  QTest::newRow("plus") << QByteArray("+7") << 7;
  QTest::newRow("spaces then sign") << QByteArray("  -12") << -12;
  QTest::newRow("int max") << QByteArray("2147483647") << 2147483647;
  // Written as a subtraction because 2147483648 alone does not fit an int, and the minus sign
  // would be applied only afterwards.
  QTest::newRow("int min") << QByteArray("-2147483648") << int(-2147483647 - 1);
  QTest::newRow("leading zeros") << QByteArray("0007") << 7;
  QTest::newRow("dollar hex") << QByteArray("$FF") << 255;
  QTest::newRow("lower-case hex") << QByteArray("$1b") << 27;
  QTest::newRow("0x") << QByteArray("0x1A") << 26;
  QTest::newRow("0X") << QByteArray("0X1a") << 26;
  // Eight hexadecimal digits fill all 32 bits and are taken as a two's complement pattern, so all
  // ones read as -1.
  QTest::newRow("pattern all ones") << QByteArray("$FFFFFFFF") << -1;
  QTest::newRow("pattern high bit") << QByteArray("$80000000") << int(-2147483647 - 1);
  QTest::newRow("negated hex") << QByteArray("-$10") << -16;
  QTest::newRow("hex leading zeros") << QByteArray("$000000001") << 1;
}

void TestComposerCore::strToInt() {
  QFETCH(QByteArray, text);
  QFETCH(int, value);
  QCOMPARE(StrToInt(text.toStdString()), value);
}

void TestComposerCore::strToIntRejects_data() {
  QTest::addColumn<QByteArray>("text");
  QTest::newRow("empty") << QByteArray();
  QTest::newRow("spaces only") << QByteArray("  ");
  QTest::newRow("sign only") << QByteArray("-");
  // One past the largest int. The same magnitude written as $80000000 is accepted, because only
  // hexadecimal digits count as a bit pattern.
  QTest::newRow("overflow") << QByteArray("2147483648");
  QTest::newRow("negative overflow") << QByteArray("-2147483649");
  QTest::newRow("long overflow") << QByteArray("99999999999999999999");
  // Needs 33 bits, one more than a pattern may have.
  QTest::newRow("hex overflow") << QByteArray("$100000000");
  QTest::newRow("trailing junk") << QByteArray("12a");
  QTest::newRow("trailing space") << QByteArray("12 ");
  QTest::newRow("0x alone") << QByteArray("0x");
  QTest::newRow("dollar alone") << QByteArray("$");
  QTest::newRow("space after sign") << QByteArray("- 5");
  QTest::newRow("not hex") << QByteArray("$G1");
  QTest::newRow("hex junk") << QByteArray("$1G");
  QTest::newRow("fraction") << QByteArray("1.5");
  QTest::newRow("two signs") << QByteArray("--1");
  QTest::newRow("tab") << QByteArray("\t1");
}

void TestComposerCore::strToIntRejects() {
  QFETCH(QByteArray, text);
  try {
    StrToInt(text.toStdString());
    QFAIL("no conversion error");
  } catch (const EConvertError& e) {
    // The message quotes the text exactly as given, spaces and tab included, and carries no full
    // stop of its own.
    QCOMPARE(QByteArray(e.what()), "'" + text + "' is not a valid integer value");
  }
}

// A marker is hexadecimal without a prefix, in either case and with one digit or two: "1b" is 27,
// labelled ESC. Values outside the named control codes, such as 00, 20 and 7F, and an empty marker
// give three spaces, not an error.
void TestComposerCore::markerLabel_data() {
  QTest::addColumn<QByteArray>("marker");
  QTest::addColumn<QByteArray>("label");
  QTest::newRow("1b") << QByteArray("1b") << QByteArray("\"ESC\"");
  QTest::newRow("1B") << QByteArray("1B") << QByteArray("\"ESC\"");
  QTest::newRow("2") << QByteArray("2") << QByteArray("\"STX\"");
  QTest::newRow("01") << QByteArray("01") << QByteArray("\"SOH\"");
  QTest::newRow("1F") << QByteArray("1F") << QByteArray("\"US\"");
  QTest::newRow("0D") << QByteArray("0D") << QByteArray("\"CR\"");
  QTest::newRow("0A") << QByteArray("0A") << QByteArray("\"LF\"");
  QTest::newRow("03") << QByteArray("03") << QByteArray("\"ETX\"");
  QTest::newRow("00") << QByteArray("00") << QByteArray("   ");
  QTest::newRow("20") << QByteArray("20") << QByteArray("   ");
  QTest::newRow("7F") << QByteArray("7F") << QByteArray("   ");
  QTest::newRow("FF") << QByteArray("FF") << QByteArray("   ");
  QTest::newRow("empty") << QByteArray() << QByteArray("   ");
}

void TestComposerCore::markerLabel() {
  QFETCH(QByteArray, marker);
  QFETCH(QByteArray, label);
  QCOMPARE(Bytes(MarkerLabel(marker.toStdString())), label);
}

void TestComposerCore::markerLabelRejectsNonHex() {
  try {
    MarkerLabel("G1");
    QFAIL("no conversion error");
  } catch (const EConvertError& e) {
    // The quoted text has a $ that the caller did not pass: the marker is read as hexadecimal by
    // putting one in front.
    QCOMPARE(QByteArray(e.what()), QByteArray("'$G1' is not a valid integer value"));
  }
}

// The scale runs downwards, so the address is 255 minus the position: position 245 gives 10,
// written "0A" in hexadecimal and "010" in decimal, both padded to a fixed width.
void TestComposerCore::address_data() {
  QTest::addColumn<int>("position");
  QTest::addColumn<QByteArray>("hex");
  QTest::addColumn<QByteArray>("decimal");
  QTest::newRow("top") << 0 << QByteArray("FF") << QByteArray("255");
  QTest::newRow("one step down") << 1 << QByteArray("FE") << QByteArray("254");
  QTest::newRow("245") << 245 << QByteArray("0A") << QByteArray("010");
  QTest::newRow("bottom") << 255 << QByteArray("00") << QByteArray("000");
}

void TestComposerCore::address() {
  QFETCH(int, position);
  QFETCH(QByteArray, hex);
  QFETCH(QByteArray, decimal);
  const std::string text = AddressFromPosition(position);
  QCOMPARE(Bytes(text), hex);
  // The decimal form is made from the hexadecimal text, not from the position, so an error in the
  // first conversion shows up in both.
  QCOMPARE(Bytes(AddressDecimal(text)), decimal);
}

// The cut removes the 32 characters that start at index count, clipped to the text. With 40
// characters and count 4, indexes 4 to 35 go, which leaves the first four and the last four.
void TestComposerCore::dataCut_data() {
  QTest::addColumn<QByteArray>("data");
  QTest::addColumn<int>("count");
  QTest::addColumn<QByteArray>("left");
  const QByteArray forty = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmn";
  QTest::newRow("40 to 4 keeps first and last four") << forty << 4 << QByteArray("ABCDklmn");
  QTest::newRow("cut to two") << QByteArray("1234") << 2 << QByteArray("12");
  QTest::newRow("cut to one") << QByteArray("1234") << 1 << QByteArray("1");
  QTest::newRow("exact length kept") << QByteArray("1234") << 4 << QByteArray("1234");
  QTest::newRow("shorter kept") << QByteArray("1234") << 10 << QByteArray("1234");
  QTest::newRow("36 cut to 4") << forty.left(36) << 4 << QByteArray("ABCD");
  QTest::newRow("zero deletes first 32") << forty << 0 << forty.mid(32);
  QTest::newRow("zero on empty") << QByteArray() << 0 << QByteArray();
  // The stretch from -5 up to 27 is clipped at the start of the text, so only 27 characters go,
  // not 32.
  QTest::newRow("negative clamped") << forty << -5 << forty.mid(27);
  QTest::newRow("negative on short text") << QByteArray("1234") << -5 << QByteArray();
  // The whole stretch, from -100 up to -68, lies before the text, so nothing is removed.
  QTest::newRow("negative far below") << QByteArray("1234") << -100 << QByteArray("1234");
  // Adding 32 to this count would overflow an int; the cut must still come out empty and inside
  // the text.
  QTest::newRow("largest count") << QByteArray("1234") << 2147483647 << QByteArray("1234");
}

void TestComposerCore::dataCut() {
  QFETCH(QByteArray, data);
  QFETCH(int, count);
  QFETCH(QByteArray, left);
  const DataCut cut = DataCutFor(size_t(data.size()), count);
  // Checked on its own because QByteArray::remove quietly clips a length that runs past the end
  // and would hide a wrong cut.
  QVERIFY(cut.from + cut.length <= size_t(data.size()));
  QCOMPARE(data.remove(qsizetype(cut.from), qsizetype(cut.length)), left);
}

// A limit of 0 means that typing is not limited, so negative counts are mapped to 0 as well.
void TestComposerCore::typingLimit_data() {
  QTest::addColumn<int>("count");
  QTest::addColumn<int>("limit");
  QTest::newRow("four") << 4 << 4;
  QTest::newRow("zero is no limit") << 0 << 0;
  QTest::newRow("negative is no limit") << -5 << 0;
}

void TestComposerCore::typingLimit() {
  QFETCH(int, count);
  QFETCH(int, limit);
  QCOMPARE(DataTypingLimit(count), limit);
}

// The overflow is how far the new length exceeds the larger of the limit and the old length.
// Pasting from 2 to 6 with limit 4 gives 2 too many.
void TestComposerCore::dataOverflow_data() {
  QTest::addColumn<int>("oldLength");
  QTest::addColumn<int>("newLength");
  QTest::addColumn<int>("limit");
  QTest::addColumn<int>("overflow");
  QTest::newRow("typing at the limit") << 4 << 5 << 4 << 1;
  QTest::newRow("typing below the limit") << 3 << 4 << 4 << 0;
  QTest::newRow("paste partly fits") << 2 << 6 << 4 << 2;
  // Text already longer than the limit is not trimmed back: going from 10 to 11 counts 1 too many,
  // not 7.
  QTest::newRow("past the limit cannot grow") << 10 << 11 << 4 << 1;
  QTest::newRow("past the limit may shrink") << 10 << 9 << 4 << 0;
  QTest::newRow("no limit") << 0 << 100 << 0 << 0;
}

void TestComposerCore::dataOverflow() {
  QFETCH(int, oldLength);
  QFETCH(int, newLength);
  QFETCH(int, limit);
  QFETCH(int, overflow);
  QCOMPARE(DataOverflow(size_t(oldLength), size_t(newLength), limit), size_t(overflow));
}

void TestComposerCore::attributeBits() {
  std::string attribute = "00000000";
  QCOMPARE(Bytes(StartAttributeLabel(attribute)), QByteArray(" 00h"));
  // Each call returns a changed copy, so the result has to be assigned back for the bits to add
  // up.
  attribute = WithAttributeBits(attribute, kBlankingChar, "1");
  attribute = WithAttributeBits(attribute, kBrightnessChar, BrightnessCodes[3]);
  attribute = WithAttributeBits(attribute, kBlinkingChar, "1");
  // The leftmost character is the highest bit. Brightness sets the two bits worth 06h and the
  // other two calls set 40h and 01h between them, together 47h.
  QCOMPARE(Bytes(attribute), QByteArray("01000111"));
  QCOMPARE(Bytes(AttributeLabel(attribute)), QByteArray("47h"));
  QCOMPARE(Bytes(AttributeLabel("")), QByteArray());
  // A short string is never written past its end.
  QCOMPARE(Bytes(WithAttributeBits("0000000", kBrightnessChar, "11")), QByteArray("0000011"));
}

// Lets Qt Test carry ScreenBox in a table column; it has to stand at global scope, ahead of the
// first use as a column type.
Q_DECLARE_METATYPE(ScreenBox)

void TestComposerCore::terminalPlace_data() {
  QTest::addColumn<ScreenBox>("mainFrame");
  QTest::addColumn<QSize>("terminal");
  QTest::addColumn<ScreenBox>("available");
  QTest::addColumn<QPoint>("place");
  // Left, top, width and height: the frame ends at 104 + 354 = 458, the height at which the
  // terminal starts when there is room. The expected left edge, 111, lies 37 to the left of the
  // frame.
  const ScreenBox main{148, 104, 647, 354};  // 637 x 321 at 153, 128, with its frame
  const ScreenBox screen{0, 0, 1280, 1024};
  QTest::newRow("just below the frame") << main << QSize(646, 172) << screen << QPoint(111, 458);
  QTest::newRow("a taller main window")
      << ScreenBox{148, 104, 647, 400} << QSize(646, 172) << screen << QPoint(111, 504);
  // 458 + 172 would end at 630, below the screen, so the terminal moves up to 600 - 172 = 428.
  QTest::newRow("up to the screen's bottom")
      << main << QSize(646, 172) << ScreenBox{0, 0, 1024, 600} << QPoint(111, 428);
  QTest::newRow("up to a panel at the bottom")
      << main << QSize(646, 172) << ScreenBox{0, 0, 1280, 610} << QPoint(111, 438);
  // The top becomes 1024 - 700 = 324, which overlaps the main window: staying on the screen comes
  // before staying below the frame.
  QTest::newRow("a taller terminal, moved up only as needed")
      << main << QSize(646, 700) << screen << QPoint(111, 324);
  // Aligning the bottom would put the top at 30 + 738 - 900 = -132, so the top edge of the
  // available area, 30, wins.
  QTest::newRow("taller than the screen: at its top")
      << main << QSize(646, 900) << ScreenBox{0, 30, 1024, 738} << QPoint(111, 30);
  // 458 + 566 is exactly 1024, which still counts as fitting, so nothing moves.
  QTest::newRow("ends exactly at the bottom")
      << main << QSize(646, 566) << screen << QPoint(111, 458);
  // From 111 the right edge would reach 757, so the terminal shifts left to 700 - 646 = 54.
  QTest::newRow("a narrow screen")
      << main << QSize(646, 172) << ScreenBox{0, 0, 700, 1024} << QPoint(54, 458);
  // No position fits the whole width, so the left edge of the available area wins.
  QTest::newRow("narrower than the terminal")
      << main << QSize(646, 172) << ScreenBox{0, 0, 600, 1024} << QPoint(0, 458);
  // The available area starts at 160, so 111 would lie under the panel.
  QTest::newRow("a panel on the left")
      << main << QSize(646, 172) << ScreenBox{160, 0, 1120, 1024} << QPoint(160, 458);
}

void TestComposerCore::terminalPlace() {
  QFETCH(ScreenBox, mainFrame);
  QFETCH(QSize, terminal);
  QFETCH(ScreenBox, available);
  QFETCH(QPoint, place);
  const ScreenPoint got = TerminalPlace(mainFrame, terminal.width(), terminal.height(), available);
  QCOMPARE(QPoint(got.x, got.y), place);
}

// --help speaks of the ports and the paths of the system it runs on, never of the other's.
void TestComposerCore::helpNamesThisSystemsPorts_data() {
  QTest::addColumn<QString>("word");
  QTest::addColumn<bool>("onWindows");
  QTest::newRow("a COM port") << "COM5" << true;
  QTest::newRow("Linux adapter names") << "ttyUSB0" << false;
  QTest::newRow("device paths") << "/dev/" << false;
  QTest::newRow("runtime folder") << "XDG_RUNTIME_DIR" << false;
  QTest::newRow("shell syntax") << "$(id -u)" << false;
}

void TestComposerCore::helpNamesThisSystemsPorts() {
  QFETCH(QString, word);
  QFETCH(bool, onWindows);
  const QString help = QString::fromStdString(TovikHelpText());
  const bool windows = QOperatingSystemVersion::currentType() == QOperatingSystemVersion::Windows;
  // Checks both directions with one comparison: a word must appear on its own system and be absent
  // on the other. On Linux, for example, "COM5" must be missing and "/dev/" present.
  QCOMPARE(help.contains(word), onWindows == windows);
}

// Creates no application object, so the functions tested here must work without one.
QTEST_APPLESS_MAIN(TestComposerCore)
#include "tst_composer_core.moc"
