// The face drawn: the widget painted to an image, read back at each segment and dot; and the
// window around it.
#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "display/ByteSource.h"
#include "display/DisplayFace.h"
#include "display/DisplayWindow.h"
#include "tests/display/TakenFrame.h"
#include "ui_DisplayWindow.h"

using display::FaceFor;
using protocol::ReadFrame;

namespace {

// In order a to g, because LitSegments turns the index into the letter: index 3 is kSegD and reads
// back as 'd'.
constexpr uint8_t kAll[] = {display::kSegA, display::kSegB, display::kSegC, display::kSegD,
                            display::kSegE, display::kSegF, display::kSegG};

// Paints the face once, on construction, and answers from that image. A later SetFace or
// SetBlinkPhase does not show in it, so each state needs a new Painted. The centre points still
// come from the face, which has to outlive this object and keep its size.
class Painted {
 public:
  explicit Painted(DisplayFace& face) : face_(face), image_(face.grab().toImage()) {}
  QColor Segment(int digit, uint8_t segment) const {
    return image_.pixelColor(face_.SegmentCentre(digit, segment).toPoint());
  }
  QColor Dot(int digit) const { return image_.pixelColor(face_.DotCentre(digit).toPoint()); }
  // The segments lit in the given colour, as letters a-g.
  QString LitSegments(int digit, const QColor& lit) const {
    QString text;
    for (int i = 0; i < 7; ++i) {
      const QColor c = Segment(digit, kAll[i]);
      if (c == lit)
        text += QChar('a' + i);
      else if (c != DisplayFace::Unlit())
        text += '?';
    }
    return text;
  }

 private:
  DisplayFace& face_;
  QImage image_;
};

}  // namespace

// The face tests paint a frame made with Taken() and FaceFor() and compare pixels with
// DisplayFace::Lit() and Unlit(). The window tests put a TDisplayWindow on a Session, then work
// its controls, feed it frames or resize it. init() runs before each function and each data row,
// so no frame or blink phase carries over.
class TestDisplayFace : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    face_ = std::make_unique<DisplayFace>();
    face_->resize(740, 130);
  }
  void cleanup() { face_.reset(); }

  void litSegments() {
    // Seven characters on eight digits sit at the right, so digit 0 stays blank and '-' falls on
    // digit 1. The space leaves digit 5 blank.
    face_->SetFace(FaceFor(Taken("-1E8 7c")));
    const Painted p(*face_);
    const QColor lit = DisplayFace::Lit(100);
    const QStringList expected = {"", "g", "bc", "adefg", "abcdefg", "", "abc", "deg"};
    for (int digit = 0; digit < display::kDigits; ++digit)
      QCOMPARE(p.LitSegments(digit, lit), expected[digit]);
  }

  void blankDigits() {
    // Four characters take digits 4 to 7. The last three light nothing, and an empty string from
    // LitSegments means that all seven segments had exactly the unlit colour.
    face_->SetFace(FaceFor(Taken("1k!\xB9")));
    const Painted p(*face_);
    QCOMPARE(p.LitSegments(4, DisplayFace::Lit(100)), QStringLiteral("bc"));
    for (int digit : {5, 6, 7}) QCOMPARE(p.LitSegments(digit, DisplayFace::Lit(100)), QString());
  }

  void dots_data() {
    // Bit n of the code lights the dot of digit 7 - n: 0x24 has bits 5 and 2 set, which gives
    // digits 2 and 5. 0xF0 is an exception: it lights the dot before the digits and none of digits
    // 0 to 3.
    QTest::addColumn<int>("code");
    QTest::addColumn<QList<int>>("lit");  // digits whose dot is lit; -1 the dot before them
    QTest::newRow("none") << 0x00 << QList<int>{};
    QTest::newRow("01") << 0x01 << QList<int>{7};
    QTest::newRow("80") << 0x80 << QList<int>{0};
    QTest::newRow("F0") << 0xF0 << QList<int>{-1};
    QTest::newRow("24") << 0x24 << QList<int>{2, 5};
  }

  void dots() {
    QFETCH(int, code);
    QFETCH(QList<int>, lit);
    face_->SetFace(FaceFor(Taken("12345678", uint8_t(code))));
    const Painted p(*face_);
    for (int digit = -1; digit < display::kDigits; ++digit)
      QCOMPARE(p.Dot(digit), lit.contains(digit) ? DisplayFace::Lit(100) : DisplayFace::Unlit());
  }

  void brightness_data() {
    // In these rows bits 1 and 2 of the attribute count the steps of 25 % down from full: 0x06 is
    // 3 steps, 100 - 75 = 25 %.
    QTest::addColumn<int>("attribute");
    QTest::addColumn<int>("percent");
    QTest::newRow("100 %") << 0x00 << 100;
    QTest::newRow("75 %") << 0x02 << 75;
    QTest::newRow("50 %") << 0x04 << 50;
    QTest::newRow("25 %") << 0x06 << 25;
  }

  void brightness() {
    QFETCH(int, attribute);
    QFETCH(int, percent);
    face_->SetFace(FaceFor(Taken("8", 0x01, uint8_t(attribute))));
    const Painted p(*face_);
    QCOMPARE(p.LitSegments(7, DisplayFace::Lit(percent)), QStringLiteral("abcdefg"));
    QCOMPARE(p.Dot(7), DisplayFace::Lit(percent));
    // Each level a step darker than the one above, and still brighter than an unlit segment.
    const QColor c = p.Segment(7, display::kSegA);
    QVERIFY(c.red() > DisplayFace::Unlit().red());
    // Full brightness has no level above it to compare with; 75 % is compared with 100 %.
    if (percent < 100) QVERIFY(c.red() < DisplayFace::Lit(percent + 25).red());
  }

  void blinking() {
    face_->SetFace(FaceFor(Taken("8", 0x01, 0x01)));
    face_->SetBlinkPhase(true);
    QCOMPARE(Painted(*face_).LitSegments(7, DisplayFace::Lit(100)), QStringLiteral("abcdefg"));
    face_->SetBlinkPhase(false);
    const Painted off(*face_);
    QCOMPARE(off.LitSegments(7, DisplayFace::Lit(100)), QString());
    QCOMPARE(off.Dot(7), DisplayFace::Unlit());
    // Left to itself it goes on and off about once a second.
    face_->SetFace(FaceFor(Taken("8", 0x01, 0x00)));
    // Going from a steady frame to a blinking one starts in the lit half, although the phase was
    // last set to off.
    face_->SetFace(FaceFor(Taken("8", 0x01, 0x01)));
    QCOMPARE(Painted(*face_).Segment(7, display::kSegA), DisplayFace::Lit(100));
    // Each attempt evaluates the expression again and so paints the face anew, and the event loop
    // runs in between, which lets the blinking go on. With about a second for on and off together,
    // 1500 ms covers the half of about 500 ms.
    QTRY_COMPARE_WITH_TIMEOUT(Painted(*face_).Segment(7, display::kSegA), DisplayFace::Unlit(),
                              1500);
    QTRY_COMPARE_WITH_TIMEOUT(Painted(*face_).Segment(7, display::kSegA), DisplayFace::Lit(100),
                              1500);
  }

  void dark() {
    // The frame asks for all segments and all eight dots, so their staying unlit comes from
    // attribute 0x40.
    face_->SetFace(FaceFor(Taken("88888888", 0xFF, 0x40)));
    const Painted p(*face_);
    for (int digit = 0; digit < display::kDigits; ++digit) {
      QCOMPARE(p.LitSegments(digit, DisplayFace::Lit(100)), QString());
      QCOMPARE(p.Dot(digit), DisplayFace::Unlit());
    }
  }

  // The window: the format from the command line in its controls, a change there reaches the
  // reader, and frames reach the face and the log.
  void window() {
    protocol::ExpectedFormat format;
    format.address = 0x7A;
    format.crlf = true;
    display::Session session(format);
    TDisplayWindow window(session, QStringLiteral("/run/user/0/tovik-display"));
    QCOMPARE(window.ui->LineLabel->text(), QStringLiteral("Linia: /run/user/0/tovik-display"));
    QCOMPARE(window.ui->Adres->text(), QStringLiteral("7A"));
    QVERIFY(window.ui->Crlf->isChecked());
    QVERIFY(!window.ui->Koniec->isEnabled());
    QCOMPARE(session.Format().address, uint8_t(0x7A));

    // A change in a control is in session.Format() at once, with no Refresh() or event loop in
    // between.
    window.ui->Crlf->setChecked(false);
    window.ui->Adres->setText(QStringLiteral("0"));  // one digit is a whole address
    QCOMPARE(session.Format().address, uint8_t(0x00));
    window.ui->Adres->setText(QStringLiteral("05"));
    window.ui->Catr->setChecked(false);
    QVERIFY(!session.Format().crlf);
    QCOMPARE(session.Format().address, uint8_t(0x05));
    QVERIFY(!session.Format().attributeOn);

    // The literals are split after \x02 because a hex escape takes in all the hex digits that
    // follow it. With the attribute switched off, a frame is address, dot code, data: 05, 00,
    // "42". The second has address 06, not the 05 set above.
    session.Feed(
        "\x02"
        "0500"
        "42\x03"
        "\x02"
        "0600"
        "9\x03");
    window.Refresh();
    QCOMPARE(window.ui->Face->CurrentFace().shown, std::string("      42"));
    const QStringList log = window.ui->Log->toPlainText().split('\n');
    QCOMPARE(log.size(), 2);
    // Only the end is compared, which leaves open what the line begins with. The attribute reads
    // "--" because the format has none.
    QVERIFY(log[0].endsWith("adres 05  kropka 00  atrybut --  dane \"42\""));
    QVERIFY(log[1].contains("odrzucona: ramka dla innego adresu (06)"));
  }

  // A chain: one face per address, each beside its address, each showing its own frames; the
  // address field moves the chain.
  void chainWindow() {
    protocol::ExpectedFormat format;
    format.address = 0x0E;
    format.chain = 3;
    display::Session session(format);
    TDisplayWindow window(session, QStringLiteral("x"));
    QList<DisplayFace*> faces;
    QStringList addresses;
    for (int i = 0; i < window.ui->Faces->count(); ++i) {
      QWidget* w = window.ui->Faces->itemAt(i)->widget();
      if (auto* face = qobject_cast<DisplayFace*>(w)) faces << face;
      if (auto* label = qobject_cast<QLabel*>(w)) addresses << label->text();
    }
    QCOMPARE(faces.size(), 3);
    QCOMPARE(addresses, (QStringList{"0E", "0F", "10"}));
    // The last face's frame comes first, so choosing a face by order of arrival would fail. The
    // attribute is on here: address 10, dot code 00, attribute 00, data "16".
    session.Feed(
        "\x02"
        "100000"
        "16\x03"
        "\x02"
        "0E0000"
        "14\x03");
    window.Refresh();
    QCOMPARE(faces[0]->CurrentFace().shown, std::string("      14"));
    QCOMPARE(faces[1]->CurrentFace().shown, std::string(8, ' '));
    QCOMPARE(faces[2]->CurrentFace().shown, std::string("      16"));
    window.ui->Adres->setText(QStringLiteral("20"));
    // The label follows the field before any Refresh(). The first face then goes blank, since "14"
    // belonged to 0E and nothing has come for 20. The pointers in faces are used again, so moving
    // the chain has to keep the same widgets.
    QCOMPARE(window.ui->Faces->itemAtPosition(0, 0)->widget()->property("text").toString(),
             QStringLiteral("20"));
    window.Refresh();
    QCOMPARE(faces[0]->CurrentFace().shown, std::string(8, ' '));
  }

  // Typed into a byte field key by key ('^' selects all, '<' is Backspace, '>' Enter): after
  // each key the field shows the byte in effect, and Enter shows it as two digits.
  void byteFields_data() {
    // Each field starts at 7A with the cursor at the end. Emptying it brings back the byte in
    // effect as two digits: "^<" gives 7A, but "<<" gives 07, since the first Backspace had
    // already made 07 the byte. A digit typed next replaces the restored text, so "^<3" gives "3"
    // and not "7A3".
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<int>("byte");
    QTest::addColumn<QString>("shown");
    QTest::newRow("one digit over the address") << "Adres"
                                                << "^1" << 0x01 << "1";
    QTest::newRow("one digit, then Enter") << "Adres"
                                           << "^1>" << 0x01 << "01";
    QTest::newRow("two digits") << "Adres"
                                << "^1f>" << 0x1F << "1F";
    QTest::newRow("the last digit taken away") << "Adres"
                                               << "<" << 0x07 << "7";
    QTest::newRow("emptied") << "Adres"
                             << "^<" << 0x7A << "7A";
    QTest::newRow("emptied, then a digit") << "Adres"
                                           << "^<3" << 0x03 << "3";
    QTest::newRow("emptied key by key") << "Adres"
                                        << "<<" << 0x07 << "07";
    QTest::newRow("start marker") << "Start"
                                  << "^<1b" << 0x1B << "1b";
    QTest::newRow("end marker") << "Koniec"
                                << "^d>" << 0x0D << "0D";
  }

  void byteFields() {
    QFETCH(QString, field);
    QFETCH(QString, keys);
    QFETCH(int, byte);
    QFETCH(QString, shown);
    protocol::ExpectedFormat format;
    format.start = format.address = format.end = 0x7A;
    display::Session session(format);
    TDisplayWindow window(session, QStringLiteral("x"));
    window.show();
    auto* edit = window.findChild<QLineEdit*>(field);
    QVERIFY(edit);
    edit->setFocus();
    // The cursor is at the end with nothing selected, so Backspace takes one digit and not the
    // whole text.
    edit->end(false);
    auto inEffect = [&] {
      const protocol::ExpectedFormat& f = session.Format();
      return field == "Start" ? f.start : field == "Adres" ? f.address : f.end;
    };
    for (QChar key : keys) {
      if (key == '^')
        edit->selectAll();
      else if (key == '<')
        QTest::keyClick(edit, Qt::Key_Backspace);
      else if (key == '>')
        QTest::keyClick(edit, Qt::Key_Return);
      else
        QTest::keyClick(edit, key.toLatin1());
      bool ok = false;
      QCOMPARE(edit->text().toInt(&ok, 16), int(inEffect()));
      // An empty field converts to 0 with ok false; without this check it would pass for byte 00.
      QVERIFY2(ok, qPrintable(edit->text() + " after " + key));
    }
    QCOMPARE(int(inEffect()), byte);
    QCOMPARE(edit->text(), shown);
  }

  // Shrunk as far as it goes, the window still shows all eight digits; made larger, the digits
  // grow with it.
  void windowSize() {
    display::Session session({});
    TDisplayWindow window(session, QStringLiteral("x"));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto digitHeight = [&] {
      const DisplayFace& face = *window.ui->Face;
      return face.SegmentCentre(0, display::kSegD).y() - face.SegmentCentre(0, display::kSegA).y();
    };
    // The face is cut to the part inside the window, so a digit beyond the window's edge counts as
    // not shown. The four points are at the outer edges: the dots before the first digit and at
    // the last one, a top segment and a bottom one.
    auto allDigitsShow = [&] {
      const DisplayFace& face = *window.ui->Face;
      const QRect shown =
          face.rect().intersected(QRect(face.mapFrom(&window, QPoint(0, 0)), window.size()));
      return shown.contains(face.DotCentre(-1).toPoint()) &&
             shown.contains(face.DotCentre(display::kDigits - 1).toPoint()) &&
             shown.contains(face.SegmentCentre(0, display::kSegA).toPoint()) &&
             shown.contains(face.SegmentCentre(display::kDigits - 1, display::kSegD).toPoint());
    };
    // This asks for less than the window allows, and the size has to come back to the minimum. The
    // digit height is read only after that, as the base for the comparison with the large window.
    window.resize(300, 200);
    QTRY_VERIFY(window.width() > 300 && window.height() > 200);
    QCOMPARE(window.size(), window.minimumSize());
    QTRY_VERIFY(allDigitsShow());
    const qreal small = digitHeight();
    window.resize(1600, 1000);
    QTRY_COMPARE(window.size(), QSize(1600, 1000));
    QTRY_VERIFY(digitHeight() > 2 * small);
    QVERIFY(allDigitsShow());
  }

 private:
  std::unique_ptr<DisplayFace> face_;
};

QTEST_MAIN(TestDisplayFace)
#include "tst_display_face.moc"
