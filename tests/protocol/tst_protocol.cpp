// The frame format both ways: the escapes and pieces the builder joins, what it makes, what the
// reader takes back, and what a display makes of everything else.
#include <QTest>

#include <algorithm>
#include <random>

#include "protocol/Frame.h"
#include "protocol/FrameReader.h"

using protocol::BinToHexByte;
using protocol::DecodeEscapes;
using protocol::ExpectedFormat;
using protocol::FrameFields;
using protocol::FrameReader;
using protocol::FrameText;
using protocol::ReadAll;
using protocol::ReadFrame;
using protocol::Rejection;

// Table columns travel through Qt's meta-type system, so addColumn and QFETCH can carry a format
// or a set of fields only because those types are declared here. The macro has to stand outside
// any namespace.
Q_DECLARE_METATYPE(protocol::Rejection)
Q_DECLARE_METATYPE(protocol::ExpectedFormat)
Q_DECLARE_METATYPE(protocol::FrameFields)

namespace {

// One event as a short text, so that a table row can list a whole sequence.
QString Describe(const ReadFrame& f) {
  // An absent piece prints as "--" and so stays distinct from a piece that was read as 00. Digits
  // come out in upper case whatever case the wire used.
  auto hex = [](const std::optional<uint8_t>& v) {
    return v ? QString::asprintf("%02X", *v) : QStringLiteral("--");
  };
  // The four values go into one arg call, which fills all places at once, so a "%1" inside the
  // data would not be taken for a place marker. Latin-1 turns each data byte into one character.
  if (f.Taken())
    return QStringLiteral("taken %1 %2 %3 \"%4\"")
        .arg(hex(f.address), hex(f.dots), hex(f.attribute), QString::fromLatin1(f.data));
  // The count goes in before the reason, so the reason text is never searched for places itself.
  return QStringLiteral("rejected %1: %2")
      .arg(f.byteCount)
      .arg(QString::fromStdString(protocol::RejectionText(f)));
}

QStringList DescribeAll(const std::vector<ReadFrame>& frames) {
  QStringList list;
  for (const ReadFrame& f : frames) list << Describe(f);
  return list;
}

// Only the ending differs from the default format: the 02 start marker and the three header pieces
// are still expected.
ExpectedFormat Crlf() {
  ExpectedFormat f;
  f.crlf = true;
  return f;
}

ExpectedFormat NoStart() {
  ExpectedFormat f;
  f.startOn = false;
  return f;
}

// The length is passed explicitly, because a conversion from a plain C string would stop at the
// first zero byte and "$00" decodes to one.
QByteArray Bytes(const std::string& s) {
  return QByteArray(s.data(), qsizetype(s.size()));
}

// Escapes are decoded over the whole joined text, not piece by piece. A marker with too few digits
// can therefore complete its escape with characters of the piece after it, which the quirks rows
// depend on.
std::string Wire(const FrameFields& fields) {
  return DecodeEscapes(FrameText(fields));
}

}  // namespace

// Qt Test calls the private slots as tests, and a slot named with the suffix _data fills the table
// for the test of the same name. A new table test therefore needs both names to match.
class TestProtocol : public QObject {
  Q_OBJECT

 private slots:
  void decodeEscapes_data();
  void decodeEscapes();
  void decodeEscapesStopsAtTheEndOfTheView();
  void binToHexByte_data();
  void binToHexByte();
  void frameBytes_data();
  void frameBytes();
  void taken_data();
  void taken();
  void rejections_data();
  void rejections();
  void quirks_data();
  void quirks();
  void timeOut();
  void timeOutEndsStrayBytes();
  void lateBytesEndTheOldFrameFirst();
  void tooLongFrameSkippedToItsEnd();
  void builtFramesReadBack();
};

// An escape is "$" followed by two hex digits in either case. When that does not hold, the "$" is
// copied as it is and the scan goes on with the very next character, which may itself begin an
// escape.
void TestProtocol::decodeEscapes_data() {
  QTest::addColumn<QByteArray>("text");
  QTest::addColumn<QByteArray>("bytes");
  QTest::newRow("two dollars") << QByteArray("$$") << QByteArray::fromHex("2424");
  // The first "$" is followed by another "$", so it stays as 24, and the second one still decodes
  // "$41" to 41.
  QTest::newRow("dollar then escape") << QByteArray("$$41") << QByteArray::fromHex("2441");
  QTest::newRow("dollar last") << QByteArray("ab$") << QByteArray::fromHex("616224");
  QTest::newRow("dollar last but one") << QByteArray("ab$4") << QByteArray::fromHex("61622434");
  QTest::newRow("non-hex first digit") << QByteArray("$G1") << QByteArray::fromHex("244731");
  QTest::newRow("non-hex second digit") << QByteArray("$1g") << QByteArray::fromHex("243167");
  // Number parsers such as strtol skip leading blanks and would read " 1" as 1, so this row pins
  // that a space does not count as a digit.
  QTest::newRow("space") << QByteArray("$ 1") << QByteArray::fromHex("242031");
  // After "$41" the scan continues behind both digits: the last 4 is a plain character, 34.
  QTest::newRow("scan resumes after escape") << QByteArray("$414") << QByteArray::fromHex("4134");
  QTest::newRow("zero byte") << QByteArray("$00") << QByteArray(1, '\0');
  QTest::newRow("upper and lower case") << QByteArray("$0D$0d$fF") << QByteArray::fromHex("0d0dff");
  // "$4$" is no escape, so 24 and 34 are copied one at a time, and the "$41" that starts at the
  // third character is still found.
  QTest::newRow("digit then dollar") << QByteArray("$4$41") << QByteArray::fromHex("243441");
  QTest::newRow("crlf") << QByteArray("$0d$0a") << QByteArray::fromHex("0d0a");
  QTest::newRow("8-bit kept") << QByteArray("\xb9$b9") << QByteArray::fromHex("b9b9");
  QTest::newRow("empty") << QByteArray() << QByteArray();
}

void TestProtocol::decodeEscapes() {
  QFETCH(QByteArray, text);
  QFETCH(QByteArray, bytes);
  QCOMPARE(Bytes(DecodeEscapes(std::string_view(text.constData(), size_t(text.size())))), bytes);
}

void TestProtocol::decodeEscapesStopsAtTheEndOfTheView() {
  // The characters after the view would complete an escape if they were looked at.
  const std::string buffer = "ab$41";
  // The view ends at "ab$4", though the 1 follows it in memory. A decoder reading past the end
  // would see "$41" and return 616241 here.
  QCOMPARE(Bytes(DecodeEscapes(std::string_view(buffer).substr(0, 4))),
           QByteArray::fromHex("61622434"));
  // With the view cut right after the "$", neither digit may be looked at.
  QCOMPARE(Bytes(DecodeEscapes(std::string_view(buffer).substr(0, 3))),
           QByteArray::fromHex("616224"));
}

// The text is read as binary digits and comes back as two upper-case hex digits. Empty text gives
// an empty result rather than "00".
void TestProtocol::binToHexByte_data() {
  QTest::addColumn<QByteArray>("bits");
  QTest::addColumn<QByteArray>("hex");
  QTest::newRow("empty") << QByteArray() << QByteArray();
  QTest::newRow("one") << QByteArray("1") << QByteArray("01");
  // A character other than "0" counts as a set bit here, so there is no error result for odd
  // input.
  QTest::newRow("any character is 1") << QByteArray("x") << QByteArray("01");
  QTest::newRow("letter last") << QByteArray("0000000a") << QByteArray("01");
  QTest::newRow("all ones") << QByteArray("11111111") << QByteArray("FF");
  // Nine digits make 101 in hex, and only the low eight bits are kept, which leaves 01.
  QTest::newRow("nine bits") << QByteArray("100000001") << QByteArray("01");
  // 0100 is 4 and 0111 is 7.
  QTest::newRow("attribute 47") << QByteArray("01000111") << QByteArray("47");
  QTest::newRow("high nibble") << QByteArray("10100000") << QByteArray("A0");
}

void TestProtocol::binToHexByte() {
  QFETCH(QByteArray, bits);
  QFETCH(QByteArray, hex);
  QCOMPARE(Bytes(BinToHexByte(bits.toStdString())), hex);
}

// Each row lists the builder's switches and texts next to the exact bytes expected after decoding.
// Address and dot have no columns, since the rows use their default "00".
void TestProtocol::frameBytes_data() {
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
  // The header travels as hex characters, not raw bytes: 02, six times 30 for address, dot and
  // attribute, then 31 to 34 for the data and 03.
  QTest::newRow("defaults") << true << QByteArray("02") << true << attr0 << QByteArray("1234")
                            << true << false << QByteArray("03")
                            << QByteArray::fromHex("023030303030303132333403");
  // With all other pieces off, escapes typed in the data alone make up the bytes sent.
  QTest::newRow("bare escapes") << false << QByteArray("02") << false << attr0
                                << QByteArray("$0d$0a") << false << false << QByteArray("03")
                                << QByteArray::fromHex("0d0a");
  // "$2" is joined to the address "00", so "$20" decodes to 20 and five of the six header zeros
  // remain.
  QTest::newRow("start one digit borrows")
      << true << QByteArray("2") << true << attr0 << QByteArray("1234") << true << false
      << QByteArray("03") << QByteArray::fromHex("2030303030303132333403");
  // A bare "$" swallows both address digits: "$00" becomes one zero byte and four header zeros
  // remain.
  QTest::newRow("start empty takes address")
      << true << QByteArray() << true << attr0 << QByteArray("1234") << true << false
      << QByteArray("03") << QByteArray::fromHex("00303030303132333403");
  // CR LF replaces the end marker instead of following it, so the 7F does not appear.
  QTest::newRow("end and crlf") << false << QByteArray() << false << attr0 << QByteArray("A")
                                << true << true << QByteArray("7F")
                                << QByteArray::fromHex("410d0a");
  QTest::newRow("end without crlf")
      << false << QByteArray() << false << attr0 << QByteArray("A") << true << false
      << QByteArray("7F") << QByteArray::fromHex("417f");
  // The CR LF choice has an effect only while the ending is switched on. Here nothing follows the
  // data.
  QTest::newRow("crlf without end") << false << QByteArray() << false << attr0 << QByteArray("A")
                                    << false << true << QByteArray("7F") << QByteArray("A");
  QTest::newRow("neither") << false << QByteArray() << false << attr0 << QByteArray("A") << false
                           << false << QByteArray("7F") << QByteArray("A");
  // The eight bits go through as the two characters "47", after "00" for the address and "00" for
  // the dot.
  QTest::newRow("attribute 47") << false << QByteArray() << true << QByteArray("01000111")
                                << QByteArray("x") << false << false << QByteArray()
                                << QByteArray("000047x");
}

void TestProtocol::frameBytes() {
  QFETCH(bool, startOn);
  QFETCH(QByteArray, start);
  QFETCH(bool, headerOn);
  QFETCH(QByteArray, attribute);
  QFETCH(QByteArray, data);
  QFETCH(bool, endOn);
  QFETCH(bool, crlf);
  QFETCH(QByteArray, end);
  QFETCH(QByteArray, wire);
  // The fields not assigned below, the address and dot texts, keep their defaults, and the
  // expected bytes count on "00" for both.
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

// Each row is one complete frame that the given format must accept, yielding a single event.
void TestProtocol::taken_data() {
  QTest::addColumn<QByteArray>("bytes");
  QTest::addColumn<ExpectedFormat>("format");
  QTest::addColumn<QString>("expected");
  // The literal is split because a \x escape in C++ takes in all hex digits that follow it.
  // Written in one piece, "\x02" and the zeros would form one oversized character, so keep the
  // split in new rows.
  QTest::newRow("main window default") << QByteArray(
                                              "\x02"
                                              "000000"
                                              "1234\x03")
                                       << ExpectedFormat{} << "taken 00 00 00 \"1234\"";
  QTest::newRow("lower-case hex header") << QByteArray(
                                                "\x02"
                                                "00f0ab"
                                                "x\x03")
                                         << ExpectedFormat{} << "taken 00 F0 AB \"x\"";
  QTest::newRow("empty data") << QByteArray(
                                     "\x02"
                                     "000000"
                                     "\x03")
                              << ExpectedFormat{} << "taken 00 00 00 \"\"";
  // Only CR directly followed by LF ends the frame. The reader cannot decide on a CR until it has
  // seen the next byte, and here that is "2", so the CR belongs to the data.
  QTest::newRow("CR LF ending, a lone CR is data") << QByteArray(
                                                          "\x02"
                                                          "000000"
                                                          "1\r2\r\n")
                                                   << Crlf() << "taken 00 00 00 \"1\r2\"";
  QTest::newRow("no start marker expected") << QByteArray(
                                                   "000000"
                                                   "1234\x03")
                                            << NoStart() << "taken 00 00 00 \"1234\"";
  // With the header switched off, nothing is cut from the front: "0042" is all data and the three
  // values stay absent.
  ExpectedFormat bare;
  bare.addressOn = bare.dotOn = bare.attributeOn = false;
  QTest::newRow("no header pieces") << QByteArray(
                                           "\x02"
                                           "0042\x03")
                                    << bare << "taken -- -- -- \"0042\"";
  ExpectedFormat own;
  own.address = 0x7A;
  QTest::newRow("own address 7A") << QByteArray(
                                         "\x02"
                                         "7A4001"
                                         "AB\x03")
                                  << own << "taken 7A 40 01 \"AB\"";
  // The header shrinks to four digits, so 01 is read as the dots and 02 as the attribute, and
  // there is no address to compare.
  ExpectedFormat noAddress;
  noAddress.addressOn = false;
  QTest::newRow("no address: any display takes it") << QByteArray(
                                                           "\x02"
                                                           "0102"
                                                           "9\x03")
                                                    << noAddress << "taken -- 01 02 \"9\"";
  // A chain takes a run of addresses beginning at its own: 01 with 8 displays covers 01 to 08,
  // both ends included.
  ExpectedFormat chain;
  chain.address = 0x01;
  chain.chain = 8;
  QTest::newRow("chain 01-08, first") << QByteArray(
                                             "\x02"
                                             "010000"
                                             "1\x03")
                                      << chain << "taken 01 00 00 \"1\"";
  QTest::newRow("chain 01-08, last") << QByteArray(
                                            "\x02"
                                            "080000"
                                            "8\x03")
                                     << chain << "taken 08 00 00 \"8\"";
  // FE plus 2 is 100 hex, which does not fit in a byte. A limit worked out in eight bits would
  // wrap to 00 and turn FF away.
  ExpectedFormat toFF;
  toFF.address = 0xFE;
  toFF.chain = 2;
  QTest::newRow("chain FE-FF, FF") << QByteArray(
                                          "\x02"
                                          "FF0000"
                                          "F\x03")
                                   << toFF << "taken FF 00 00 \"F\"";
}

void TestProtocol::taken() {
  QFETCH(QByteArray, bytes);
  QFETCH(ExpectedFormat, format);
  QFETCH(QString, expected);
  // Comparing against a list of one also fails if the reader reports something extra before or
  // after the frame.
  QCOMPARE(DescribeAll(ReadAll(bytes.toStdString(), format)), QStringList{expected});
}

// The reason texts are compared word for word, so rewording one in the protocol code means
// changing these rows too. The byte counts leave out the markers: six header digits and "1234"
// make 10.
void TestProtocol::rejections_data() {
  QTest::addColumn<QByteArray>("bytes");
  QTest::addColumn<ExpectedFormat>("format");
  QTest::addColumn<QStringList>("expected");
  const QString taken = "taken 00 00 00 \"1234\"";
  const QByteArray frame(
      "\x02"
      "000000"
      "1234\x03");
  QTest::newRow("another address")
      << QByteArray(
             "\x02"
             "050000"
             "1234\x03")
      << ExpectedFormat{} << QStringList{"rejected 10: ramka dla innego adresu (05)"};
  ExpectedFormat chain;
  chain.address = 0x01;
  chain.chain = 8;
  QTest::newRow("below a chain 01-08")
      << QByteArray(
             "\x02"
             "000000"
             "1234\x03")
      << chain << QStringList{"rejected 10: ramka dla innego adresu (00)"};
  QTest::newRow("above a chain 01-08")
      << QByteArray(
             "\x02"
             "090000"
             "1234\x03")
      << chain << QStringList{"rejected 10: ramka dla innego adresu (09)"};
  // Bytes that finish with an end marker count as a frame without its start. The same bytes
  // followed by a start marker would be reported as stray, as in the row with "xyz".
  QTest::newRow("start marker missing")
      << QByteArray(
             "000000"
             "1234\x03")
      << ExpectedFormat{} << QStringList{"rejected 10: brak znacznika początku ramki"};
  QTest::newRow("start marker missing, CR LF")
      << QByteArray("0000001234\r\n") << Crlf()
      << QStringList{"rejected 10: brak znacznika początku ramki"};
  // A new start marker closes the unfinished frame and opens the next one at once, so the four
  // bytes before it are rejected and the frame behind them is not lost.
  QTest::newRow("end marker missing") << QByteArray(
                                             "\x02"
                                             "0000" +
                                             frame)
                                      << ExpectedFormat{}
                                      << QStringList{
                                             "rejected 4: brak znacznika końca ramki "
                                             "(przed nim przyszedł nowy znacznik początku)",
                                             taken};
  QTest::newRow("header not hexadecimal")
      << QByteArray(
             "\x02"
             "00G000"
             "1234\x03")
      << ExpectedFormat{}
      << QStringList{"rejected 10: znaki nagłówka nie są cyframi szesnastkowymi"};
  // All three pieces are expected, which needs six digits, but the end marker comes after three.
  QTest::newRow("header cut short")
      << QByteArray(
             "\x02"
             "000\x03")
      << ExpectedFormat{} << QStringList{"rejected 3: ramka krótsza niż jej nagłówek"};
  QTest::newRow("stray bytes between frames")
      << QByteArray(frame + "xyz" + frame) << ExpectedFormat{}
      << QStringList{taken, "rejected 3: zbędne bajty między ramkami (bajtów: 3)", taken};
  // The input simply stops. ReadAll still reports the eight bytes left over, with the same reason
  // as a time-out, instead of dropping them.
  QTest::newRow("incomplete frame") << QByteArray(
                                           "\x02"
                                           "000000"
                                           "12")
                                    << ExpectedFormat{}
                                    << QStringList{
                                           "rejected 8: niedokończona ramka: brak końca "
                                           "1 s po ostatnim bajcie"};
  // One byte over the limit is enough to reject the frame, and the good frame after its end marker
  // must still be taken.
  QTest::newRow("too long")
      << QByteArray("\x02" + QByteArray(FrameReader::kMaxFrameBytes + 1, '0') + "\x03" + frame)
      << ExpectedFormat{} << QStringList{"rejected 1025: ramka dłuższa niż 1024 bajtów", taken};
}

void TestProtocol::rejections() {
  QFETCH(QByteArray, bytes);
  QFETCH(ExpectedFormat, format);
  QFETCH(QStringList, expected);
  QCOMPARE(DescribeAll(ReadAll(bytes.toStdString(), format)), expected);
}

// The builder's quirks kept on purpose, and what a display with the default settings makes of them.
void TestProtocol::quirks_data() {
  QTest::addColumn<FrameFields>("fields");
  QTest::addColumn<QStringList>("expected");
  FrameFields oneDigit;
  // What arrives before the 03 is 20, five zeros and "1234", ten bytes in all.
  oneDigit.start = "2";  // "$20" takes the first address digit: the frame begins with a space
  QTest::newRow("one-digit start marker borrows the next digit")
      << oneDigit << QStringList{"rejected 10: brak znacznika początku ramki"};
  FrameFields emptyStart;
  // One zero byte, four header zeros and "1234" give nine bytes.
  emptyStart.start = "";  // "$00" takes the address: the first byte is 00
  QTest::newRow("empty start marker's $ takes the address")
      << emptyStart << QStringList{"rejected 9: brak znacznika początku ramki"};
  FrameFields escapedEnd;
  // "$03" decodes to a real end marker, so the frame closes after "12". The "34" before the proper
  // 03 then looks like a frame without a start.
  escapedEnd.data = "12$0334";
  QTest::newRow("escaped end marker inside the data")
      << escapedEnd
      << QStringList{"taken 00 00 00 \"12\"", "rejected 2: brak znacznika początku ramki"};
  FrameFields longData;
  longData.data = "123456789012";  // Lcyfr 12 lets it through; the face shows the last eight
  QTest::newRow("data longer than eight")
      << longData << QStringList{"taken 00 00 00 \"123456789012\""};
  FrameFields oneDigitEnd;
  // The "$" and "3" join the data: six header digits, "1234" and these two make the 12 bytes left
  // waiting for an end.
  oneDigitEnd.end = "3";  // "$3" stays two characters: no end marker at all
  QTest::newRow("one-digit end marker")
      << oneDigitEnd
      << QStringList{"rejected 12: niedokończona ramka: brak końca 1 s po ostatnim bajcie"};
}

void TestProtocol::quirks() {
  QFETCH(FrameFields, fields);
  QFETCH(QStringList, expected);
  QCOMPARE(DescribeAll(ReadAll(Wire(fields))), expected);
}

// The reader has no clock of its own: the caller passes the time in milliseconds, so the limit can
// be tested to the millisecond without waiting.
void TestProtocol::timeOut() {
  FrameReader reader;
  std::vector<ReadFrame> out;
  // While nothing is pending there is no deadline, so a caller needs no timer.
  QVERIFY(!reader.Deadline());
  reader.Feed(
      "\x02"
      "00",
      5000, out);
  reader.Feed("0000", 5400, out);
  // The second counts from the last byte, not from the start of the frame: 5400 + 1000 is 6400,
  // not 6000.
  QCOMPARE(reader.Deadline(), std::optional<int64_t>(6400));
  // One millisecond early nothing may happen; the deadline itself already counts as expired.
  reader.Expire(6399, out);
  QVERIFY(out.empty());
  reader.Expire(6400, out);
  QCOMPARE(DescribeAll(out),
           QStringList{"rejected 6: niedokończona ramka: brak końca 1 s po ostatnim bajcie"});
  QVERIFY(!reader.Deadline());
  // The next frame starts clean.
  out.clear();
  // Had the six old zeros been kept, they would show up in this frame's result.
  reader.Feed(
      "\x02"
      "000000"
      "7\x03",
      7000, out);
  QCOMPARE(DescribeAll(out), QStringList{"taken 00 00 00 \"7\""});
}

// The default format waits for a start marker, so "ab" never belonged to a frame. The time-out
// must report such bytes as stray, not as an unfinished frame.
void TestProtocol::timeOutEndsStrayBytes() {
  FrameReader reader;
  std::vector<ReadFrame> out;
  reader.Feed("ab", 0, out);
  reader.Expire(1000, out);
  QCOMPARE(DescribeAll(out), QStringList{"rejected 2: zbędne bajty między ramkami (bajtów: 2)"});
}

// Bytes that come after the time-out but before the timer ran do not extend the old frame.
void TestProtocol::lateBytesEndTheOldFrameFirst() {
  FrameReader reader(NoStart());
  std::vector<ReadFrame> out;
  reader.Feed("0000", 0, out);
  // The deadline of the first four bytes was 1000, and no Expire call came before this one at
  // 1500, so Feed itself has to close the old frame first. Joined together, the bytes would read
  // as one good frame with the data "00005".
  reader.Feed(
      "000000"
      "5\x03",
      1500, out);
  // The extra parentheses keep the preprocessor from splitting the list at its comma into separate
  // macro arguments.
  QCOMPARE(DescribeAll(out),
           (QStringList{"rejected 4: niedokończona ramka: brak końca 1 s po ostatnim bajcie",
                        "taken 00 00 00 \"5\""}));
}

void TestProtocol::tooLongFrameSkippedToItsEnd() {
  FrameReader reader(NoStart());
  std::vector<ReadFrame> out;
  // The count in the report stops at 1025, though 3000 bytes arrive in one call, and the excess
  // causes no further events.
  reader.Feed(std::string(3000, '1'), 0, out);
  // Without a start marker to look for, this 03 is what ends the skipping. The header that follows
  // must be read as a new frame.
  reader.Feed(
      "\x03"
      "000000"
      "8\x03",
      0, out);
  QCOMPARE(DescribeAll(out),
           (QStringList{"rejected 1025: ramka dłuższa niż 1024 bajtów", "taken 00 00 00 \"8\""}));
}

// Any frame built from two-digit markers and data without "$" reads back to its fields, also
// back to back with others and split anywhere by the line.
void TestProtocol::builtFramesReadBack() {
  // The fixed seed gives the same frames on each run, so a failing round can be repeated.
  std::mt19937 random(20261216);
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  // Padding matters: 5 must become "05", as a one-digit marker would borrow a digit from the next
  // piece.
  auto hex2 = [](int v) { return QByteArray::number(v, 16).rightJustified(2, '0').toStdString(); };
  for (int round = 0; round < 300; ++round) {
    FrameFields fields;
    // Markers that no header character or data byte can be: below the space, not CR or LF.
    auto marker = [&] {
      int v;
      do v = pick(0x20);
      while (v == '\r' || v == '\n');
      return v;
    };
    const int start = marker();
    int end;
    // With equal markers, one byte could mean either the start or the end of a frame.
    do end = marker();
    while (end == start);
    fields.startOn = pick(4) != 0;
    fields.start = hex2(start);
    // About half the rounds write the start marker's hex digits in upper case, to cover both cases
    // in the escape.
    if (pick(2))
      std::transform(fields.start.begin(), fields.start.end(), fields.start.begin(), ::toupper);
    fields.addressOn = pick(2);
    fields.address = hex2(pick(256));
    fields.dotOn = pick(2);
    fields.dot = hex2(pick(256));
    fields.attributeOn = pick(2);
    fields.attribute.clear();
    for (int i = 0; i < 8; ++i) fields.attribute += pick(2) ? '1' : '0';
    // The ending stays on, since otherwise nothing would tell the reader where one frame stops and
    // the next begins.
    fields.endOn = true;
    fields.crlf = pick(3) == 0;
    fields.end = hex2(end);
    fields.data.clear();
    // The length runs from 0 to 19, so empty data is covered as well.
    for (int i = pick(20); i > 0; --i) {
      char c;
      // Bytes from 20 to FF hex, without "$": data such as "$41" would arrive as the single byte
      // 41 and no longer match the field.
      do c = static_cast<char>(0x20 + pick(0xE0));
      while (c == '$');
      fields.data += c;
    }

    // The reader's settings mirror the builder's, field by field. A switch added to one side has
    // to be copied here, or the header is cut at the wrong place.
    ExpectedFormat format;
    format.startOn = fields.startOn;
    format.start = static_cast<uint8_t>(start);
    format.addressOn = fields.addressOn;
    format.address = static_cast<uint8_t>(std::stoi(fields.address, nullptr, 16));
    format.dotOn = fields.dotOn;
    format.attributeOn = fields.attributeOn;
    format.crlf = fields.crlf;
    format.end = static_cast<uint8_t>(end);

    const std::string wire = Wire(fields);
    // Three copies in a row show whether anything left over from one frame leaks into the next.
    const std::string stream = wire + wire + wire;
    FrameReader reader(format);
    std::vector<ReadFrame> out;
    for (std::size_t at = 0; at < stream.size();) {
      // Pieces of 1 to 7 bytes cut the stream inside markers, headers and CR LF pairs alike. The
      // explicit type is needed because the two arguments differ in type.
      const std::size_t n = std::min<std::size_t>(1 + pick(7), stream.size() - at);
      // Time stands still at 0, so no deadline can pass between the pieces.
      reader.Feed(std::string_view(stream).substr(at, n), 0, out);
      at += n;
    }
    // After the last ending nothing may be pending, or a timer would later report a frame that
    // does not exist.
    QVERIFY(!reader.Deadline());
    // The frame as text goes into the failure message, which shows which random fields broke.
    const QByteArray context = QByteArray::fromStdString(FrameText(fields));
    QVERIFY2(out.size() == 3, context);
    for (const ReadFrame& f : out) {
      QVERIFY2(f.Taken(), context);
      QCOMPARE(f.data, fields.data);
      // A piece that is switched off must come back as absent, not as 00.
      QCOMPARE(f.address.has_value(), fields.addressOn);
      if (f.address) QCOMPARE(*f.address, format.address);
      QCOMPARE(f.dots.has_value(), fields.dotOn);
      if (f.dots) QCOMPARE(hex2(*f.dots), fields.dot);
      QCOMPARE(f.attribute.has_value(), fields.attributeOn);
      // The builder's bits and the reader's byte are both brought to two lower-case hex digits,
      // since BinToHexByte writes upper case and hex2 lower case.
      if (f.attribute)
        QCOMPARE(hex2(*f.attribute),
                 QByteArray::fromStdString(BinToHexByte(fields.attribute)).toLower().toStdString());
    }
  }
}

// No application object or event loop is created; none is needed, because time is passed in as
// plain numbers. The moc include below is required since the Q_OBJECT class is defined in a source
// file.
QTEST_APPLESS_MAIN(TestProtocol)
#include "tst_protocol.moc"
