// The display's rules without a window: the digits' forms, the face of a frame, the printed and
// logged lines, and the command line.
#include <QTest>

#include "display/Face.h"
#include "display/FrameLog.h"
#include "display/Options.h"
#include "display/RepeatLines.h"
#include "tests/display/TakenFrame.h"

using display::Face;
using display::FaceFor;
using display::GlyphFor;
using protocol::ReadFrame;

namespace {

// Writes the eight digits as '#' and a '.' wherever a dot is lit, the leftmost digit first, so
// that a failed comparison shows the place of the dot. With dotAfter[0] alone it gives
// "#.#######".
QString Dots(const Face& face) {
  QString text = face.dotBefore ? "." : "";
  for (int i = 0; i < display::kDigits; ++i) text += face.dotAfter[i] ? "#." : "#";
  return text;
}

// Gives the arguments as ParseOptions takes them, without the program's name in front. The text
// goes over as UTF-8, so an ASCII control character in a row stays one byte.
std::vector<std::string> Args(const QStringList& list) {
  std::vector<std::string> args;
  for (const QString& a : list) args.push_back(a.toStdString());
  return args;
}

}  // namespace

// QtTest pairs each test slot with the slot of the same name plus "_data" and runs it once for
// each row made there, so the two must be renamed together. The slots without such a partner,
// logLines and logIsBounded, run once. No state is kept in the class: each test makes the faces,
// logs and options it needs.
class TestDisplayCore : public QObject {
  Q_OBJECT

 private slots:
  void repeatLines_data();
  void repeatLines();
  void glyphs_data();
  void glyphs();
  void undrawable_data();
  void undrawable();
  void shown_data();
  void shown();
  void dots_data();
  void dots();
  void look_data();
  void look();
  void printLines_data();
  void printLines();
  void logLines();
  void logIsBounded();
  void options_data();
  void options();
  void optionErrors_data();
  void optionErrors();
};

// Every character the display draws, with its segments (a..g) and the form it is drawn in.
void TestDisplayCore::glyphs_data() {
  // The names and types here must match the QFETCH lines of glyphs(). Text given as const char* is
  // stored by QtTest as a QString read as UTF-8, hence the QString column.
  QTest::addColumn<char>("c");
  QTest::addColumn<QString>("segments");
  QTest::addColumn<char>("form");
  // The segment letters of a row must stand in alphabetical order, as glyphs() builds its text
  // from bit 0 upwards. Upper and lower case share one drawing except for C, H and U, whose small
  // letters have segments and a form of their own.
  const struct {
    char c;
    const char* segments;
    char form;
  } rows[] = {
      {'0', "abcdef", '0'},  {'1', "bc", '1'},     {'2', "abdeg", '2'},  {'3', "abcdg", '3'},
      {'4', "bcfg", '4'},    {'5', "acdfg", '5'},  {'6', "acdefg", '6'}, {'7', "abc", '7'},
      {'8', "abcdefg", '8'}, {'9', "abcdfg", '9'}, {' ', "", ' '},       {'-', "g", '-'},
      {'_', "d", '_'},       {'=', "dg", '='},     {'A', "abcefg", 'A'}, {'a', "abcefg", 'A'},
      {'b', "cdefg", 'b'},   {'B', "cdefg", 'b'},  {'C', "adef", 'C'},   {'c', "deg", 'c'},
      {'d', "bcdeg", 'd'},   {'D', "bcdeg", 'd'},  {'E', "adefg", 'E'},  {'e', "adefg", 'E'},
      {'F', "aefg", 'F'},    {'f', "aefg", 'F'},   {'G', "acdef", 'G'},  {'g', "acdef", 'G'},
      {'H', "bcefg", 'H'},   {'h', "cefg", 'h'},   {'I', "ef", 'I'},     {'i', "ef", 'I'},
      {'J', "bcde", 'J'},    {'j', "bcde", 'J'},   {'L', "def", 'L'},    {'l', "def", 'L'},
      {'n', "ceg", 'n'},     {'N', "ceg", 'n'},    {'o', "cdeg", 'o'},   {'O', "cdeg", 'o'},
      {'P', "abefg", 'P'},   {'p', "abefg", 'P'},  {'q', "abcfg", 'q'},  {'Q', "abcfg", 'q'},
      {'r', "eg", 'r'},      {'R', "eg", 'r'},     {'S', "acdfg", 'S'},  {'s', "acdfg", 'S'},
      {'t', "defg", 't'},    {'T', "defg", 't'},   {'U', "bcdef", 'U'},  {'u', "cde", 'u'},
      {'y', "bcdfg", 'y'},   {'Y', "bcdfg", 'y'},
  };
  // The row is named by its character, so the output tells which one failed. The temporary array
  // lives to the end of the statement, and QtTest keeps its own copy of the name.
  for (const auto& row : rows)
    QTest::newRow(QByteArray(1, row.c).constData()) << row.c << row.segments << row.form;
}

// Turns the segment mask back into letters: bit 0 is a, bit 6 is g. For '1' bits 1 and 2 are set,
// which reads "bc". The form is compared as well because segments alone don't tell characters
// apart: '5' and 'S' both light "acdfg".
void TestDisplayCore::glyphs() {
  QFETCH(char, c);
  QFETCH(QString, segments);
  QFETCH(char, form);
  const std::optional<display::Glyph> glyph = GlyphFor(c);
  // A failed QVERIFY leaves the function, so the lines below never read an empty optional. The
  // space has to pass here too: it is a drawable character with no segments, unlike one that has
  // no glyph at all.
  QVERIFY(glyph);
  QString lit;
  for (int bit = 0; bit < 7; ++bit)
    if (glyph->segments & (1 << bit)) lit += QChar('a' + bit);
  QCOMPARE(lit, segments);
  QCOMPARE(glyph->form, form);
}

// Each row is a single byte, which right alignment puts on the last digit; the notes count digits
// from 1, hence "cyfra 8". A printable ASCII character is quoted in the note, another byte is
// given by its hex code. The column is a QByteArray so that B9 reaches the frame as that one byte,
// not as UTF-8.
void TestDisplayCore::undrawable_data() {
  QTest::addColumn<QByteArray>("c");
  QTest::addColumn<QString>("note");
  QTest::newRow("k") << QByteArray("k") << "znak \"k\" nie do wyświetlenia: cyfra 8 pusta";
  QTest::newRow("M") << QByteArray("M") << "znak \"M\" nie do wyświetlenia: cyfra 8 pusta";
  QTest::newRow("dot") << QByteArray(".") << "znak \".\" nie do wyświetlenia: cyfra 8 pusta";
  QTest::newRow("a with ogonek, cp1250")
      << QByteArray("\xB9") << "znak o kodzie B9h nie do wyświetlenia: cyfra 8 pusta";
  QTest::newRow("control byte") << QByteArray("\x01")
                                << "znak o kodzie 01h nie do wyświetlenia: cyfra 8 pusta";
}

void TestDisplayCore::undrawable() {
  QFETCH(QByteArray, c);
  QFETCH(QString, note);
  const Face face = FaceFor(Taken(c.toStdString()));
  // Index 7 is the digit that the note calls 8. The digit goes dark and the shown text holds a
  // space there, so the text keeps its eight places.
  QCOMPARE(face.segments[7], uint8_t(0));
  QCOMPARE(QString::fromStdString(face.shown), QString(8, ' '));
  QCOMPARE(face.notes.size(), std::size_t(1));
  QCOMPARE(QString::fromStdString(face.notes[0]), note);
}

void TestDisplayCore::shown_data() {
  QTest::addColumn<QByteArray>("data");
  QTest::addColumn<QString>("shown");
  QTest::addColumn<QStringList>("notes");
  QTest::newRow("right-aligned") << QByteArray("1234") << "    1234" << QStringList{};
  QTest::newRow("empty") << QByteArray("") << "        " << QStringList{};
  // The data is exactly eight long, so nothing is cut. The point takes up the fourth place and
  // leaves it blank; it does not light the dot of the digit before it, which the frame's dot byte
  // does.
  QTest::newRow("eight") << QByteArray("-12.5=_A") << "-12 5=_A"
                         << QStringList{"znak \".\" nie do wyświetlenia: cyfra 4 pusta"};
  // Twelve characters lose their first four, and the note gives the full length.
  QTest::newRow("longer: the last eight")
      << QByteArray("123456789012") << "56789012"
      << QStringList{"dane dłuższe niż 8 znaków (12): widać ostatnie 8"};
  // The shown text is made of the glyphs' forms, not of the data: h and o stay small, while e and
  // l come out as E and L.
  QTest::newRow("letters in the table's form")
      << QByteArray("hello") << "   hELLo" << QStringList{};
}

void TestDisplayCore::shown() {
  QFETCH(QByteArray, data);
  QFETCH(QString, shown);
  QFETCH(QStringList, notes);
  const Face face = FaceFor(Taken(data.toStdString()));
  QCOMPARE(QString::fromStdString(face.shown), shown);
  QStringList got;
  for (const std::string& n : face.notes) got << QString::fromStdString(n);
  QCOMPARE(got, notes);
  // Ties the lit segments to the shown text, digit by digit. The glyph is read without a check, so
  // the expected text of a new row must be eight drawable characters; the comparison of the shown
  // text above stops the test first if the face differs from it.
  for (int i = 0; i < display::kDigits; ++i)
    QCOMPARE(face.segments[i], GlyphFor(face.shown[i])->segments);
}

// Bit 0 is the dot after the last digit and bit 7 the one after the first, so bit n belongs to
// digit 8 - n: 02 has bit 1 set and lights the dot after digit 7.
void TestDisplayCore::dots_data() {
  QTest::addColumn<std::optional<uint8_t>>("code");
  QTest::addColumn<QString>("dots");
  QTest::newRow("00 none") << std::optional<uint8_t>(0x00) << "########";
  QTest::newRow("01 after the last digit") << std::optional<uint8_t>(0x01) << "########.";
  QTest::newRow("02") << std::optional<uint8_t>(0x02) << "#######.#";
  QTest::newRow("80 after the first digit") << std::optional<uint8_t>(0x80) << "#.#######";
  QTest::newRow("F0 before the first digit") << std::optional<uint8_t>(0xF0) << ".########";
  QTest::newRow("81 two bits, two dots") << std::optional<uint8_t>(0x81) << "#.#######.";
  // F0 has a meaning of its own only as the whole byte. F1 is read bit by bit: bits 7 to 4 light
  // the dots after digits 1 to 4, and bit 0 the one after digit 8.
  QTest::newRow("F1 is bits, not F0") << std::optional<uint8_t>(0xF1) << "#.#.#.#.####.";
  QTest::newRow("dot byte left out") << std::optional<uint8_t>() << "########";
}

void TestDisplayCore::dots() {
  QFETCH(std::optional<uint8_t>, code);
  QFETCH(QString, dots);
  // The data fills just the last four digits, yet code 80 still puts its dot after the first one:
  // dots go by the digit's place and not by the characters sent.
  QCOMPARE(Dots(FaceFor(Taken("1234", code))), dots);
}

// Bits 1 and 2 together hold the dimming, 25 % a step: 04 is step 2, so 50 %. Bit 0 is blinking
// and bit 6 dark. Each is read by itself, so 47 gives 25 %, blinking and dark at once.
void TestDisplayCore::look_data() {
  QTest::addColumn<std::optional<uint8_t>>("attribute");
  QTest::addColumn<int>("brightness");
  QTest::addColumn<bool>("blinking");
  QTest::addColumn<bool>("dark");
  using A = std::optional<uint8_t>;
  QTest::newRow("00") << A(0x00) << 100 << false << false;
  QTest::newRow("02 75 %") << A(0x02) << 75 << false << false;
  QTest::newRow("04 50 %") << A(0x04) << 50 << false << false;
  QTest::newRow("06 25 %") << A(0x06) << 25 << false << false;
  QTest::newRow("01 blinking") << A(0x01) << 100 << true << false;
  QTest::newRow("40 dark") << A(0x40) << 100 << false << true;
  QTest::newRow("47 all") << A(0x47) << 25 << true << true;
  // B8 sets bits 3, 4, 5 and 7 and leaves out those read, so the look is the same as for 00.
  QTest::newRow("B8 other bits mean nothing") << A(0xB8) << 100 << false << false;
  QTest::newRow("attribute left out") << A() << 100 << false << false;
}

void TestDisplayCore::look() {
  QFETCH(std::optional<uint8_t>, attribute);
  QFETCH(int, brightness);
  QFETCH(bool, blinking);
  QFETCH(bool, dark);
  const display::Look look = FaceFor(Taken("8", 0, attribute)).look;
  QCOMPARE(look.brightness, brightness);
  QCOMPARE(look.blinking, blinking);
  QCOMPARE(look.dark, dark);
}

// The "face=" part is added for a dark or a blinking face, and dark wins when both bits are set,
// as with 41. Brightness has no part of its own: 06 is seen only in the attribute code.
void TestDisplayCore::printLines_data() {
  QTest::addColumn<ReadFrame>("frame");
  QTest::addColumn<QString>("line");
  QTest::addColumn<std::size_t>("times");
  QTest::newRow("default frame") << Taken("1234")
                                 << "address=00 dots=00 attribute=00 shown=\"    1234\""
                                 << std::size_t(1);
  // 4B sets bits 0, 1, 3 and 6: blinking, 75 % and dark, with bit 3 unread, so the line says just
  // "face=dark". The address is set afterwards because Taken() gives 00.
  ReadFrame f = Taken("ab", 0xF0, 0x4B);
  f.address = 0xA7;
  QTest::newRow("upper-case hex, blanked")
      << f << "address=A7 dots=F0 attribute=4B shown=\"      Ab\" face=dark" << std::size_t(1);
  QTest::newRow("blinking") << Taken("12", 0x00, 0x01)
                            << "address=00 dots=00 attribute=01 shown=\"      12\" face=blinking"
                            << std::size_t(1);
  QTest::newRow("blinking and blanked")
      << Taken("12", 0x00, 0x41) << "address=00 dots=00 attribute=41 shown=\"      12\" face=dark"
      << std::size_t(1);
  QTest::newRow("dim but steady") << Taken("12", 0x00, 0x06)
                                  << "address=00 dots=00 attribute=06 shown=\"      12\""
                                  << std::size_t(1);
  // A piece left out is printed as "--", so that a reader of the lines can tell it from a byte 00
  // that was really sent.
  QTest::newRow("pieces left out")
      << Taken("1", std::nullopt, std::nullopt)
      << "address=00 dots=-- attribute=-- shown=\"       1\"" << std::size_t(1);
  // A rejected frame's line gives the reason and no fields or shown text. The count is written
  // from two on: one frame has no "(x1)".
  ReadFrame other = Taken("1");
  other.address = 0x05;
  other.rejection = protocol::Rejection::OtherAddress;
  QTest::newRow("another address")
      << other << "rejected: ramka dla innego adresu (05)" << std::size_t(1);
  QTest::newRow("another address, 7 in a row")
      << other << "rejected: ramka dla innego adresu (05) (x7)" << std::size_t(7);
}

void TestDisplayCore::printLines() {
  QFETCH(ReadFrame, frame);
  QFETCH(QString, line);
  QFETCH(std::size_t, times);
  // A face is worked out for a taken frame alone; a rejected one goes in with an empty face, as
  // nothing of it is shown.
  const Face face = frame.Taken() ? FaceFor(frame) : Face{};
  QCOMPARE(QString::fromStdString(display::PrintLine(frame, face, times)), line);
}

void TestDisplayCore::logLines() {
  // Three characters, so they stand on digits 6 to 8. Neither 02 nor x can be drawn, which makes
  // three lines: the frame itself, the note for digit 7 and one for digit 8. In the data the
  // unprintable byte is written as $02, in the note as 02h.
  ReadFrame f = Taken(
      "1\x02"
      "x");
  const std::deque<std::string> lines = display::LogLines("12:00:00.000", f, FaceFor(f));
  QCOMPARE(lines.size(), std::size_t(3));
  QCOMPARE(QString::fromStdString(lines[0]),
           "12:00:00.000  adres 00  kropka 00  atrybut 00  dane \"1$02x\"");
  QCOMPARE(QString::fromStdString(lines[1]),
           "12:00:00.000    uwaga: znak o kodzie 02h nie do wyświetlenia: cyfra 7 pusta");
  // Polish letters from code page 1250 read as such.
  ReadFrame polish = Taken("\xB9\x9C\xA3");
  // The display can't draw these letters, so notes follow the frame's line; the front line is the
  // one that shows how the code page is read.
  QCOMPARE(QString::fromStdString(display::LogLines("t", polish, FaceFor(polish)).front()),
           QString("t  adres 00  kropka 00  atrybut 00  dane \"ąśŁ\""));
  // Stray bytes form no frame, so the line ends with the reason and the number of bytes, without
  // address, dots, attribute or data.
  ReadFrame stray;
  stray.rejection = protocol::Rejection::StrayBytes;
  stray.byteCount = 4;
  QCOMPARE(QString::fromStdString(display::LogLines("t", stray, Face{}).front()),
           "t  odrzucona: zbędne bajty między ramkami (bajtów: 4)");
  // Rejections in a row in one line; another address with the last one's fields.
  QCOMPARE(QString::fromStdString(display::LogLines("t", stray, Face{}, 3).front()),
           "t  odrzucona: zbędne bajty między ramkami (bajtów: 4) (x3)");
  // A frame for another address was read whole, so its fields are known and come last, after the
  // count. The address therefore stands in the line twice.
  ReadFrame other = Taken("9");
  other.address = 0x06;
  other.rejection = protocol::Rejection::OtherAddress;
  QCOMPARE(QString::fromStdString(display::LogLines("t", other, Face{}, 12).front()),
           "t  odrzucona: ramka dla innego adresu (06) (x12)  (adres 06  kropka 00  atrybut 00  "
           "dane \"9\")");
}

void TestDisplayCore::logIsBounded() {
  display::FrameLog log;
  // Two lines a frame: the frame and its note.
  for (int i = 0; i < 1000; ++i) log.Add(std::to_string(i), Taken("k" + std::to_string(i)));
  // A thousand frames make 2000 lines, of which the last 500 stay: frames 750 to 999 with two
  // lines each. The oldest line kept is thus the frame line of 750, and the newest is the note of
  // 999.
  const std::deque<std::string> lines = log.Lines();
  QCOMPARE(lines.size(), display::FrameLog::kMaxLines);
  QCOMPARE(QString::fromStdString(lines.front()),
           QString("750  adres 00  kropka 00  atrybut 00  dane \"k750\""));
  QVERIFY(QString::fromStdString(lines.back()).startsWith("999    uwaga: znak \"k\""));
  // The version counts the frames added, not the lines kept, so it goes on rising when the log is
  // full and its size no longer changes.
  QCOMPARE(log.Version(), std::size_t(1000));
  // One line a frame: the last 500 frames.
  display::FrameLog plain;
  // Data of digits alone brings no notes. Of 600 lines the first 100, numbered 0 to 99, are
  // dropped, so the oldest left is 100.
  for (int i = 0; i < 600; ++i) plain.Add("t", Taken(std::to_string(i)));
  QCOMPARE(plain.Lines().size(), display::FrameLog::kMaxLines);
  QVERIFY(QString::fromStdString(plain.Lines().front()).endsWith("\"100\""));
}

// Each expected text spells out the whole set of options, so a row also fails when an option
// changes something it should leave alone. The four numbers after the link are baud, data bits,
// parity and stop bits.
void TestDisplayCore::options_data() {
  QTest::addColumn<QStringList>("args");
  QTest::addColumn<QString>("expected");
  QTest::newRow("none") << QStringList{}
                        << "port= link=tovik-display 9600/8/0/0 start=02 address=00 dot=1 "
                           "attribute=1 end=03 print=0 window=1 answer=0";
  // Values are taken both after "=" and as the next argument. Parity and stop bits are printed as
  // the numbers of their enum values, so the default stop bits read 0 and not a count of bits.
  QTest::newRow("port and line settings")
      << QStringList{"--port",      "ttyUSB0",     "--baud=115200",
                     "--data-bits", "7",           "--parity",
                     "even",        "--stop-bits", "2"}
      << "port=ttyUSB0 link=tovik-display 115200/7/2/2 start=02 address=00 dot=1 attribute=1 "
         "end=03 print=0 window=1 answer=0";
  QTest::newRow("expected format")
      << QStringList{"--start",         "off",   "--address", "7a", "--dot", "off",
                     "--attribute=off", "--end", "crlf"}
      << "port= link=tovik-display 9600/8/0/0 start=off address=7A dot=0 attribute=0 end=crlf "
         "print=0 window=1 answer=0";
  QTest::newRow("other markers, no address")
      << QStringList{"--start", "1B", "--address", "off", "--end", "0D"}
      << "port= link=tovik-display 9600/8/0/0 start=1B address=off dot=1 attribute=1 end=0D "
         "print=0 window=1 answer=0";
  QTest::newRow("link, print, no window")
      << QStringList{"--link", "bench-2", "--print", "--no-window"}
      << "port= link=bench-2 9600/8/0/0 start=02 address=00 dot=1 attribute=1 end=03 print=1 "
         "window=0 answer=0";
  QTest::newRow("chain, answering")
      << QStringList{"--address", "01-08", "--answer"}
      << "port= link=tovik-display 9600/8/0/0 start=02 address=01-08 dot=1 attribute=1 end=03 "
         "print=0 window=1 answer=1";
  // The widest chain holds 256 addresses, one more than eight bits can count. The last address is
  // 0 + 256 - 1 = 255, printed as FF.
  QTest::newRow("chain of all addresses")
      << QStringList{"--address=00-ff"}
      << "port= link=tovik-display 9600/8/0/0 start=02 address=00-FF dot=1 attribute=1 end=03 "
         "print=0 window=1 answer=0";
  // A chain may begin and end on the same address. When the option is given twice, the later value
  // stands.
  QTest::newRow("chain of one, then one address")
      << QStringList{"--address", "05-05", "--address", "07"}
      << "port= link=tovik-display 9600/8/0/0 start=02 address=07 dot=1 attribute=1 end=03 "
         "print=0 window=1 answer=0";
}

void TestDisplayCore::options() {
  QFETCH(QStringList, args);
  QFETCH(QString, expected);
  const display::ParsedOptions parsed = display::ParseOptions(Args(args));
  // Compared first, so that a refused argument fails with its own message and not with a long text
  // of options that differ. A null and an empty QString are equal here.
  QCOMPARE(QString::fromStdString(parsed.error), QString());
  const display::Options& o = parsed.options;
  const protocol::ExpectedFormat& f = o.format;
  auto hex = [](bool on, uint8_t v) {
    return on ? QString::asprintf("%02X", v) : QStringLiteral("off");
  };
  // The format keeps the first address and the number of addresses, so the last is worked out: 01
  // with 8 of them ends at 08. A single address is printed without a range.
  const QString address = hex(f.addressOn, f.address) +
                          (f.chain > 1 ? QString::asprintf("-%02X", f.address + f.chain - 1) : "");
  // Each arg() call fills the lowest-numbered places still open, so the calls must keep the order
  // of the numbers. Port and link go in together, so a "%" in one of them can't be taken for a
  // place. The window is printed as the opposite of noWindow, and crlf takes the place of the end
  // byte.
  const QString got = QStringLiteral(
                          "port=%1 link=%2 %3/%4/%5/%6 start=%7 address=%8 dot=%9 attribute=%10 "
                          "end=%11 print=%12 window=%13 answer=%14")
                          .arg(QString::fromStdString(o.port), QString::fromStdString(o.link))
                          .arg(o.line.baud)
                          .arg(o.line.dataBits)
                          .arg(int(o.line.parityType))
                          .arg(int(o.line.stopBits))
                          .arg(hex(f.startOn, f.start), address)
                          .arg(int(f.dotOn))
                          .arg(int(f.attributeOn))
                          .arg(f.crlf ? QStringLiteral("crlf") : hex(true, f.end))
                          .arg(int(o.print))
                          .arg(int(!o.noWindow))
                          .arg(int(o.answer));
  QCOMPARE(got, expected);
}

// Four kinds of message are expected: an unknown option, a value missing, a value given to a flag,
// and a value refused. The last names the option and repeats the value in quotes.
void TestDisplayCore::optionErrors_data() {
  QTest::addColumn<QStringList>("args");
  QTest::addColumn<QString>("error");
  QTest::newRow("unknown") << QStringList{"--colour"}
                           << "nieznana opcja \"--colour\" (lista opcji: --help)";
  QTest::newRow("not an option") << QStringList{"ttyUSB0"}
                                 << "nieznana opcja \"ttyUSB0\" (lista opcji: --help)";
  QTest::newRow("missing value") << QStringList{"--port"} << "opcja --port wymaga wartości";
  QTest::newRow("value to a flag")
      << QStringList{"--print=yes"} << "opcja --print nie przyjmuje wartości";
  // An address is exactly two hex digits, on both sides of a chain as well: "100" is refused here
  // and "1-8" below.
  QTest::newRow("address of three digits")
      << QStringList{"--address", "100"}
      << "zła wartość opcji --address: \"100\" (lista opcji: --help)";
  QTest::newRow("chain downwards")
      << QStringList{"--address", "08-01"}
      << "zła wartość opcji --address: \"08-01\" (lista opcji: --help)";
  QTest::newRow("chain without its end")
      << QStringList{"--address", "01-"}
      << "zła wartość opcji --address: \"01-\" (lista opcji: --help)";
  QTest::newRow("chain of one-digit addresses")
      << QStringList{"--address", "1-8"}
      << "zła wartość opcji --address: \"1-8\" (lista opcji: --help)";
  QTest::newRow("chain from off")
      << QStringList{"--address", "off-08"}
      << "zła wartość opcji --address: \"off-08\" (lista opcji: --help)";
  QTest::newRow("answer with a value")
      << QStringList{"--answer=yes"} << "opcja --answer nie przyjmuje wartości";
  QTest::newRow("address not hex") << QStringList{"--address", "0G"}
                                   << "zła wartość opcji --address: \"0G\" (lista opcji: --help)";
  // The link is a plain file name within the display's folder; a slash or ".." would lead out of
  // it.
  QTest::newRow("link with a slash") << QStringList{"--link", "../x"}
                                     << "zła wartość opcji --link: \"../x\" (lista opcji: --help)";
  QTest::newRow("link ..") << QStringList{"--link", ".."}
                           << "zła wartość opcji --link: \"..\" (lista opcji: --help)";
  // The display prints its line as "line=" and a path, for scripts to read, so a newline in the
  // name would make a second such line. The message writes control characters as \x and two hex
  // digits, which also keeps the error itself on one line and out of the terminal's control.
  QTest::newRow("link with a newline")
      << QStringList{"--link", "a\nline=/dev/pts/0"}
      << "zła wartość opcji --link: \"a\\x0Aline=/dev/pts/0\" (lista opcji: --help)";
  QTest::newRow("link with a tab") << QStringList{"--link", "a\tb"}
                                   << "zła wartość opcji --link: \"a\\x09b\" (lista opcji: --help)";
  QTest::newRow("link with DEL") << QStringList{"--link", "a\x7F"}
                                 << "zła wartość opcji --link: \"a\\x7F\" (lista opcji: --help)";
  QTest::newRow("link with an escape sequence")
      << QStringList{"--link", "\x1b]0;x\x07"}
      << "zła wartość opcji --link: \"\\x1B]0;x\\x07\" (lista opcji: --help)";
  // The value is 9\6. Its backslash is doubled in the message, so that a typed "\x0A" can't be
  // mistaken for an escaped newline.
  QTest::newRow("a backslash shown as two")
      << QStringList{"--baud", "9\\6"}
      << "zła wartość opcji --baud: \"9\\\\6\" (lista opcji: --help)";
  QTest::newRow("baud 0") << QStringList{"--baud", "0"}
                          << "zła wartość opcji --baud: \"0\" (lista opcji: --help)";
  QTest::newRow("baud above the range")
      << QStringList{"--baud", "4000001"}
      << "zła wartość opcji --baud: \"4000001\" (lista opcji: --help)";
  QTest::newRow("baud with a unit") << QStringList{"--baud", "9600bd"}
                                    << "zła wartość opcji --baud: \"9600bd\" (lista opcji: --help)";
  QTest::newRow("data bits 4") << QStringList{"--data-bits", "4"}
                               << "zła wartość opcji --data-bits: \"4\" (lista opcji: --help)";
  QTest::newRow("data bits 9") << QStringList{"--data-bits", "9"}
                               << "zła wartość opcji --data-bits: \"9\" (lista opcji: --help)";
  QTest::newRow("parity") << QStringList{"--parity", "yes"}
                          << "zła wartość opcji --parity: \"yes\" (lista opcji: --help)";
  // The switches take the words on and off; a number is refused, though options() prints them as 0
  // and 1.
  QTest::newRow("dot") << QStringList{"--dot", "1"}
                       << "zła wartość opcji --dot: \"1\" (lista opcji: --help)";
  QTest::newRow("end") << QStringList{"--end", "lf"}
                       << "zła wartość opcji --end: \"lf\" (lista opcji: --help)";
}

void TestDisplayCore::optionErrors() {
  QFETCH(QStringList, args);
  QFETCH(QString, error);
  // Just the message is compared: what the options hold after an error is not laid down here.
  QCOMPARE(QString::fromStdString(display::ParseOptions(Args(args)).error), error);
}

// Steps "t=MS F" (a frame ended: T taken, S stray bytes, N no end marker), "t=MS due" (the
// timer came), "t=MS end" (the display ends); each step's told lines "F xN".
void TestDisplayCore::repeatLines_data() {
  QTest::addColumn<QStringList>("steps");
  QTest::addColumn<QStringList>("told");
  // A kind seen before is told at once again when another kind came in between: the S at 30
  // follows a T, so it is no repeat.
  QTest::newRow("each kind once") << QStringList{"0 S", "10 N", "20 T", "30 S"}
                                  << QStringList{"0:S x1", "10:N x1", "20:T x1", "30:S x1"};
  // The first S is told as it comes, so the sum counts the two after it and not three. It is told
  // ahead of the frame that ended the run, at that frame's time.
  QTest::newRow("repeats summed, told by the next frame")
      << QStringList{"0 S", "10 S", "20 S", "30 T"} << QStringList{"0:S x1", "30:S x2", "30:T x1"};
  // The second runs from the first repeat, at 100, and not from the frame told at 0, so 1099
  // brings nothing and 1100 tells the repeats of 100 and 600. Telling a sum does not end the run:
  // the S at 1200 is still a repeat and waits for its own second, until 2200.
  QTest::newRow("told a second after the first repeat")
      << QStringList{"0 S", "100 S", "600 S", "1099 due", "1100 due", "1200 S", "2200 due"}
      << QStringList{"0:S x1", "1100:S x2", "2200:S x1"};
  // The N at 30 is a repeat still waiting when the steps run out, so it is missing from the told
  // lines.
  QTest::newRow("another kind ends the sum")
      << QStringList{"0 S", "10 S", "20 N", "30 N"} << QStringList{"0:S x1", "20:S x1", "20:N x1"};
  QTest::newRow("the end tells what waits")
      << QStringList{"0 N", "10 N", "20 N", "30 end"} << QStringList{"0:N x1", "30:N x2"};
  QTest::newRow("nothing due, nothing told")
      << QStringList{"0 T", "5000 due", "6000 end"} << QStringList{"0:T x1"};
}

// Plays the steps into one RepeatLines object, which carries the run from step to step. The times
// come from the rows and not from a clock, so seconds pass without waiting.
void TestDisplayCore::repeatLines() {
  QFETCH(QStringList, steps);
  QFETCH(QStringList, told);
  display::RepeatLines repeats;
  QStringList got;
  auto note = [&](int64_t at, const display::RepeatLines::Told& t) {
    // Whatever is neither taken nor stray reads as N, so a row with a further kind of rejection
    // needs a letter added here and in the steps' reading below.
    const char kind = t.frame.Taken()                                        ? 'T'
                      : t.frame.rejection == protocol::Rejection::StrayBytes ? 'S'
                                                                             : 'N';
    got << QStringLiteral("%1:%2 x%3").arg(at).arg(QChar(kind)).arg(t.times);
  };
  for (const QString& step : steps) {
    const int64_t at = step.section(u' ', 0, 0).toLongLong();
    const QString what = step.section(u' ', 1);
    if (what == u"due" || what == u"end") {
      // The flag is true for "end" and makes the waiting sum come out at once, whether or not its
      // second is over; an empty result means that nothing is to be told.
      if (auto sum = repeats.Due(at, what == u"end")) note(at, *sum);
      continue;
    }
    protocol::ReadFrame frame;
    // The kind is all that is set, since a run is told apart here by the rejection alone; the
    // other fields keep their defaults.
    frame.rejection = what == u"T"   ? protocol::Rejection::None
                      : what == u"S" ? protocol::Rejection::StrayBytes
                                     : protocol::Rejection::NoEndMarker;
    // One frame can bring up to two lines in these rows, the sum of the run it ends and then
    // itself, so their order is part of what is checked.
    for (const auto& t : repeats.Ended(frame, std::to_string(at), at)) note(at, t);
  }
  QCOMPARE(got, told);
}

// No application object is made: the tests call plain functions and objects and need neither an
// event loop nor a display. A test that needs one would have to change this macro.
QTEST_APPLESS_MAIN(TestDisplayCore)
#include "tst_display_core.moc"
