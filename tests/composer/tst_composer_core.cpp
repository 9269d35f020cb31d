// The frame rules without widgets: escapes, frame pieces, conversions and field rules.
#include "composer/Fields.h"
#include "composer/StrToInt.h"
#include "protocol/Frame.h"

#include <QtTest>

#include <string>

using protocol::BinToHexByte;
using protocol::DecodeEscapes;
using protocol::FrameFields;
using protocol::FrameText;

namespace {

QByteArray Bytes(const std::string& s) {
  return QByteArray(s.data(), qsizetype(s.size()));
}

}  // namespace

class TestComposerCore : public QObject {
  Q_OBJECT
 private slots:
  void decodeEscapes_data();
  void decodeEscapes();
  void decodeEscapesStopsAtTheEndOfTheView();
  void binToHexByte_data();
  void binToHexByte();
  void frameBytes_data();
  void frameBytes();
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
};

void TestComposerCore::decodeEscapes_data() {
  QTest::addColumn<QByteArray>("text");
  QTest::addColumn<QByteArray>("bytes");
  QTest::newRow("two dollars") << QByteArray("$$") << QByteArray::fromHex("2424");
  QTest::newRow("dollar then escape") << QByteArray("$$41") << QByteArray::fromHex("2441");
  QTest::newRow("dollar last") << QByteArray("ab$") << QByteArray::fromHex("616224");
  QTest::newRow("dollar last but one") << QByteArray("ab$4") << QByteArray::fromHex("61622434");
  QTest::newRow("non-hex first digit") << QByteArray("$G1") << QByteArray::fromHex("244731");
  QTest::newRow("non-hex second digit") << QByteArray("$1g") << QByteArray::fromHex("243167");
  QTest::newRow("space") << QByteArray("$ 1") << QByteArray::fromHex("242031");
  QTest::newRow("scan resumes after escape") << QByteArray("$414") << QByteArray::fromHex("4134");
  QTest::newRow("zero byte") << QByteArray("$00") << QByteArray(1, '\0');
  QTest::newRow("upper and lower case") << QByteArray("$0D$0d$fF") << QByteArray::fromHex("0d0dff");
  QTest::newRow("digit then dollar") << QByteArray("$4$41") << QByteArray::fromHex("243441");
  QTest::newRow("crlf") << QByteArray("$0d$0a") << QByteArray::fromHex("0d0a");
  QTest::newRow("8-bit kept") << QByteArray("\xb9$b9") << QByteArray::fromHex("b9b9");
  QTest::newRow("empty") << QByteArray() << QByteArray();
}

void TestComposerCore::decodeEscapes() {
  QFETCH(QByteArray, text);
  QFETCH(QByteArray, bytes);
  QCOMPARE(Bytes(DecodeEscapes(std::string_view(text.constData(), size_t(text.size())))), bytes);
}

void TestComposerCore::decodeEscapesStopsAtTheEndOfTheView() {
  // The characters after the view would complete an escape if they were looked at.
  const std::string buffer = "ab$41";
  QCOMPARE(Bytes(DecodeEscapes(std::string_view(buffer).substr(0, 4))),
           QByteArray::fromHex("61622434"));
  QCOMPARE(Bytes(DecodeEscapes(std::string_view(buffer).substr(0, 3))),
           QByteArray::fromHex("616224"));
}

void TestComposerCore::binToHexByte_data() {
  QTest::addColumn<QByteArray>("bits");
  QTest::addColumn<QByteArray>("hex");
  QTest::newRow("empty") << QByteArray() << QByteArray();
  QTest::newRow("one") << QByteArray("1") << QByteArray("01");
  QTest::newRow("any character is 1") << QByteArray("x") << QByteArray("01");
  QTest::newRow("letter last") << QByteArray("0000000a") << QByteArray("01");
  QTest::newRow("all ones") << QByteArray("11111111") << QByteArray("FF");
  QTest::newRow("nine bits") << QByteArray("100000001") << QByteArray("01");
  QTest::newRow("attribute 47") << QByteArray("01000111") << QByteArray("47");
  QTest::newRow("high nibble") << QByteArray("10100000") << QByteArray("A0");
}

void TestComposerCore::binToHexByte() {
  QFETCH(QByteArray, bits);
  QFETCH(QByteArray, hex);
  QCOMPARE(Bytes(BinToHexByte(bits.toStdString())), hex);
}

void TestComposerCore::frameBytes_data() {
  QTest::addColumn<bool>("startOn");
  QTest::addColumn<QByteArray>("start");
  QTest::addColumn<bool>("headerOn");  // address, dot and attribute together
  QTest::addColumn<QByteArray>("attribute");
  QTest::addColumn<QByteArray>("data");
  QTest::addColumn<bool>("endOn");
  QTest::addColumn<bool>("crlf");
  QTest::addColumn<QByteArray>("end");
  QTest::addColumn<QByteArray>("wire");
  const QByteArray attr0 = "00000000";
  QTest::newRow("defaults") << true << QByteArray("02") << true << attr0 << QByteArray("1234")
                            << true << false << QByteArray("03")
                            << QByteArray::fromHex("023030303030303132333403");
  QTest::newRow("bare escapes") << false << QByteArray("02") << false << attr0
                                << QByteArray("$0d$0a") << false << false << QByteArray("03")
                                << QByteArray::fromHex("0d0a");
  QTest::newRow("start one digit borrows")
      << true << QByteArray("2") << true << attr0 << QByteArray("1234") << true << false
      << QByteArray("03") << QByteArray::fromHex("2030303030303132333403");
  QTest::newRow("start empty takes address")
      << true << QByteArray() << true << attr0 << QByteArray("1234") << true << false
      << QByteArray("03") << QByteArray::fromHex("00303030303132333403");
  QTest::newRow("end and crlf") << false << QByteArray() << false << attr0 << QByteArray("A")
                                << true << true << QByteArray("7F")
                                << QByteArray::fromHex("410d0a");
  QTest::newRow("end without crlf")
      << false << QByteArray() << false << attr0 << QByteArray("A") << true << false
      << QByteArray("7F") << QByteArray::fromHex("417f");
  QTest::newRow("crlf without end") << false << QByteArray() << false << attr0 << QByteArray("A")
                                    << false << true << QByteArray("7F") << QByteArray("A");
  QTest::newRow("neither") << false << QByteArray() << false << attr0 << QByteArray("A") << false
                           << false << QByteArray("7F") << QByteArray("A");
  QTest::newRow("attribute 47") << false << QByteArray() << true << QByteArray("01000111")
                                << QByteArray("x") << false << false << QByteArray()
                                << QByteArray("000047x");
}

void TestComposerCore::frameBytes() {
  QFETCH(bool, startOn);
  QFETCH(QByteArray, start);
  QFETCH(bool, headerOn);
  QFETCH(QByteArray, attribute);
  QFETCH(QByteArray, data);
  QFETCH(bool, endOn);
  QFETCH(bool, crlf);
  QFETCH(QByteArray, end);
  QFETCH(QByteArray, wire);
  FrameFields f;
  f.startOn = startOn;
  f.start = start.toStdString();
  f.addressOn = f.dotOn = f.attributeOn = headerOn;
  f.attribute = attribute.toStdString();
  f.data = data.toStdString();
  f.endOn = endOn;
  f.crlf = crlf;
  f.end = end.toStdString();
  QCOMPARE(Bytes(DecodeEscapes(FrameText(f))), wire);
}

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
  QTest::newRow("int min") << QByteArray("-2147483648") << int(-2147483647 - 1);
  QTest::newRow("leading zeros") << QByteArray("0007") << 7;
  QTest::newRow("dollar hex") << QByteArray("$FF") << 255;
  QTest::newRow("lower-case hex") << QByteArray("$1b") << 27;
  QTest::newRow("0x") << QByteArray("0x1A") << 26;
  QTest::newRow("0X") << QByteArray("0X1a") << 26;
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
  QTest::newRow("overflow") << QByteArray("2147483648");
  QTest::newRow("negative overflow") << QByteArray("-2147483649");
  QTest::newRow("long overflow") << QByteArray("99999999999999999999");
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
    QCOMPARE(QByteArray(e.what()), "'" + text + "' is not a valid integer value");
  }
}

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
    QCOMPARE(QByteArray(e.what()), QByteArray("'$G1' is not a valid integer value"));
  }
}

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
  QCOMPARE(Bytes(AddressDecimal(text)), decimal);
}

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
  QTest::newRow("negative clamped") << forty << -5 << forty.mid(27);
  QTest::newRow("negative on short text") << QByteArray("1234") << -5 << QByteArray();
  QTest::newRow("negative far below") << QByteArray("1234") << -100 << QByteArray("1234");
  QTest::newRow("largest count") << QByteArray("1234") << 2147483647 << QByteArray("1234");
}

void TestComposerCore::dataCut() {
  QFETCH(QByteArray, data);
  QFETCH(int, count);
  QFETCH(QByteArray, left);
  const DataCut cut = DataCutFor(size_t(data.size()), count);
  QVERIFY(cut.from + cut.length <= size_t(data.size()));
  QCOMPARE(data.remove(qsizetype(cut.from), qsizetype(cut.length)), left);
}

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

void TestComposerCore::dataOverflow_data() {
  QTest::addColumn<int>("oldLength");
  QTest::addColumn<int>("newLength");
  QTest::addColumn<int>("limit");
  QTest::addColumn<int>("overflow");
  QTest::newRow("typing at the limit") << 4 << 5 << 4 << 1;
  QTest::newRow("typing below the limit") << 3 << 4 << 4 << 0;
  QTest::newRow("paste partly fits") << 2 << 6 << 4 << 2;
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
  attribute = WithAttributeBits(attribute, kBlankingChar, "1");
  attribute = WithAttributeBits(attribute, kBrightnessChar, BrightnessCodes[3]);
  attribute = WithAttributeBits(attribute, kBlinkingChar, "1");
  QCOMPARE(Bytes(attribute), QByteArray("01000111"));
  QCOMPARE(Bytes(AttributeLabel(attribute)), QByteArray("47h"));
  QCOMPARE(Bytes(AttributeLabel("")), QByteArray());
  // A short string is never written past its end.
  QCOMPARE(Bytes(WithAttributeBits("0000000", kBrightnessChar, "11")), QByteArray("0000011"));
}

QTEST_APPLESS_MAIN(TestComposerCore)
#include "tst_composer_core.moc"
