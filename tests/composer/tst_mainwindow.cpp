// The main window under the offscreen platform, with the real terminal, help window, settings
// dialog and serial component; the serial line is a pseudo-terminal.
#include "MainWindowCases.h"
#include "common/Cp1250Literal.h"
#include "common/ErrorBox.h"
#include "common/QtText.h"
#include "composer/AppWindows.h"
#include "composer/Testy.h"
#include "composer/ZTRTp.h"
#include "help/Pomoc.h"
#include "monitor/Terminal.h"
#include "serial/ControlLinesPanel.h"
#include "serial/SerialBasic.h"
#include "tests/support/LeftClosed.h"
#include "tests/support/qt/FarEnd.h"
#include "tests/support/qt/ModalCloser.h"
#include "tests/support/qt/TestMain.h"
#include "tests/support/qt/Waits.h"

#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QSpinBox>
#include <QtTest>

using support::qt::FarEnd;
using support::qt::ModalCloser;

namespace {

// The number of the first line a test looks at; the tests stay far below the 300-line rule.
uint64_t firstLine = 0;

// The helpers here go through the global Fterminal at each call, so they follow the terminal that
// init() makes anew for each test. A reference got here must not be kept past cleanup(), which
// destroys that window.
const TerminalLines& Lines() {
  return Fterminal->Terminal->Lines();
}

// index counts from firstLine, not from the oldest line the terminal still holds. With firstLine 5
// and FirstNumber() 3, index 0 reads position 2. The bytes are copied, so the result stays good
// when later lines come in. The caller keeps index below LineCount().
QByteArray Line(size_t index) {
  const std::string_view line = Lines().Line(size_t(firstLine - Lines().FirstNumber()) + index);
  return QByteArray(line.data(), qsizetype(line.size()));
}

size_t LineCount() {
  return size_t(Lines().FirstNumber() + Lines().Count() - firstLine);
}

// The port's own lines are looked at in their own tests; the others look at the lines that come
// after this.
void SkipEarlierLines() {
  // Events already queued run first, so that lines they write fall before the mark and are not
  // taken for the test's own.
  QCoreApplication::processEvents();
  firstLine = Lines().FirstNumber() + Lines().Count();
}

// The windows the test makes and the main window is handed.
TForm1Parts Parts() {
  // Dereferences the three globals, so the terminal, the help window and the settings dialog must
  // exist before a TForm1 is made from this.
  return {Fterminal->Records(), *Fterminal, *Fpomoc, *SerialBasicDLG};
}

// The text of each port line in the terminal, or what stands there instead.
QStringList PortLineTexts() {
  // Only the text after the date and time is captured, so that the expected lists need not know
  // the clock: a stamped line ending in " : CTS włączony" gives "CTS włączony".
  static const QRegularExpression shape(
      QStringLiteral("^    Port  \\d\\d\\.\\d\\d\\.\\d\\d \\d\\d:\\d\\d:\\d\\d : (.*)$"));
  QStringList out;
  for (size_t i = 0; i < LineCount(); ++i) {
    // The terminal holds Windows-1250 bytes; they are turned to Unicode before matching, so that
    // Polish letters compare with the literals in the tests.
    const QRegularExpressionMatch m = shape.match(FromCp1250(Line(i).toStdString()));
    // A line of another shape is kept in the list under a prefix instead of being skipped, so a
    // stray line fails the comparison and shows its own text in the report.
    out.append(m.hasMatch() ? m.captured(1) : QStringLiteral("not a port line: ") + Line(i));
  }
  return out;
}

// The dump line of the default frame's twelve bytes.
const QByteArray kDefaultDump = " 02 30 30 30 30 30 30 31 32 33 34 03" + QByteArray(12, ' ') +
                                " : " +
                                "\x7f"
                                "0000001234"
                                "\x7f" +
                                QByteArray(4, ' ');

}  // namespace

// Qt Test calls init() before and cleanup() after each test function and each of its data rows, so
// every row starts with new windows and their start-up values, and a test may leave any field
// changed. A slot ending in _data only fills the table for the test it is named after.
class TestMainWindow : public QObject {
  Q_OBJECT
 private slots:
  void init();
  void cleanup();

  void startUpState();
  void tabOrder();
  void dataFieldNotSelectedByTab();
  void sendDefaultFrame();
  void sendCountsUp();
  void repeatSendsTheComposedPacket();
  void testsWindowRunsOnTheLine();
  void enterRule_data();
  void enterRule();
  void enterOnButtonPressesThatButton();
  void altW();
  void markerKeyFilter_data();
  void markerKeyFilter();
  void markerTyping();
  void composedTextFiltered_data();
  void composedTextFiltered();
  void lcyfrRejectsLettersSilently();
  void pasteNonHexIntoStart();
  void pasteHugeNumberIntoLcyfr();
  void blinkingAndBlanking();
  void spaceBarWritesAttribute();
  void rightButtonWritesState();
  void attribute47();
  void dotList_data();
  void dotList();
  void brightness_data();
  void brightness();
  void programSelectionRaisesNothing();
  void scrollBar_data();
  void scrollBar();
  void crlfOption();
  void lcyfrCut_data();
  void lcyfrCut();
  void lcyfrEmptiedPutsOneBack();
  void typingLimit();
  void negativeCountIsSafe();
  void tooLongData();
  void emptyDataIgnored();
  void polishLetterIsOneByte();
  void twoPressesOneFrame();
  void dataEmptiedBeforeTick();
  void receivedCluster();
  void clusterShowsWhileAMessageBoxIsOpen();
  void secondaryWindows();
  void terminalOpensBelowTheMainWindow();
  void dialogsOpenAboveTheTerminal();
  void dialogBoxAboveTheDialog();
  void portStatusLine_data();
  void portStatusLine();
  void portLinesTellEachEventOnce();
  void portLinesOfALineLostAndBack();
  void sendThatCannotLeaveSaysWhy();
  void statusLineCutInTheMiddle();
  void refusedSettingNamed_data();
  void refusedSettingNamed();
  void controlLinesOnAPty();
  void lampsShowAKnownModemStatus();
  void breakLengthRefusedAsTyped_data();
  void breakLengthRefusedAsTyped();
  void settingsDialog();
  void settingsSurviveARun();

 private:
  // These stand outside the slots, as Qt Test would run a slot without parameters as a test of its
  // own.
  void waitForTick();
  void clickSend();
  bool usePty(FarEnd& pty);
};

// Makes the windows in the order the main window needs: Parts() takes references to the other
// three, so Form1 comes last. A check that fails here keeps the test function from running.
void TestMainWindow::init() {
  SetApplicationTitle(QString(kTovikTitle));
  SerialBasicDLG = new TSerialBasicDLG;
  Fpomoc = new TFpomoc;
  Fterminal = new TFterminal;
  Form1 = new TForm1(Parts());
  Form1->show();
  Form1->activateWindow();
  // The focus checks and the key clicks need an active window: QApplication::focusWidget() gives
  // nothing useful until the main window has become the active one.
  QVERIFY(QTest::qWaitForWindowActive(Form1));
  SkipEarlierLines();
}

// The port is reached through Form1, so it is put in order before the windows go. The main window
// saves the port's settings as it is destroyed, as settingsSurviveARun() shows, and the next
// test's window loads them.
void TestMainWindow::cleanup() {
  support::LeaveClosedOnDefaults(*Form1->SerialPort1);
  DestroyWindows();
}

// A press of "Wyslij" only arms Timer1, and the frame is made at its tick. The timer standing
// still again is the sign that the tick has come. Where nothing was armed this returns at once. A
// timeout fails the test but returns only from this helper.
void TestMainWindow::waitForTick() {
  QTRY_VERIFY(!Form1->Timer1->isActive());
}

// Needs no open port: a frame that cannot leave is still counted and written to the terminal, so
// tests that look only at the lines call this without usePty().
void TestMainWindow::clickSend() {
  QTest::mouseClick(Form1->SendBtn, Qt::LeftButton);
  waitForTick();
}

// Moves the port to the pty and drops the lines that the closing and opening wrote, so that
// Line(0) is the first line of the test's own. It gives false both for a pty that could not be
// made and for a port that did not open, so callers check it before going on. The pty belongs to
// the caller and must live as long as the line is used.
bool TestMainWindow::usePty(FarEnd& pty) {
  if (!pty.ok()) return false;
  Form1->SerialPort1->SetActive(false);
  Form1->SerialPort1->SetCommPort(pty.path().toStdString());
  Form1->SerialPort1->SetActive(true);
  SkipEarlierLines();
  return Form1->SerialPort1->Active();
}

void TestMainWindow::startUpState() {
  QCOMPARE(Form1->windowTitle(), QStringLiteral("ZTR/ZTB komunikator"));
  QCOMPARE(Form1->size(), QSize(637, 321));
  QCOMPARE(Form1->pos(), QPoint(153, 128));
  QCOMPARE(Form1->Edit1->text(), QStringLiteral("1234"));
  QCOMPARE(Form1->Adres->text(), QStringLiteral("00"));
  // The scroll bar runs against the address: address = 255 - value, so the bottom position 255
  // goes with address 00.
  QCOMPARE(Form1->ScrollBar1->value(), 255);
  QCOMPARE(Form1->Label4->text(), QStringLiteral("000"));
  // The leading space belongs to the designed text. Once the program writes the label it has none,
  // as blinkingAndBlanking() shows, so this also tells that nothing has written it yet.
  QCOMPARE(Form1->Label5->text(), QStringLiteral(" 00h"));
  QCOMPARE(Form1->Label9->text(), QStringLiteral("00h"));
  QCOMPARE(Form1->Label7->text(), QStringLiteral("\"STX\""));
  QCOMPARE(Form1->Label8->text(), QStringLiteral("\"ETX\""));
  QCOMPARE(Form1->CBkropka->currentText(), QStringLiteral("00000000"));
  QCOMPARE(Form1->CBjasn->currentText(), QStringLiteral("100%"));
  QCOMPARE(Form1->Label6->text(), QStringLiteral("Tovik v. " VERSION_TEXT));
  QVERIFY(Form1->Label10->isHidden());
  QVERIFY(Form1->Kropka->isHidden());
  QVERIFY(!Form1->Chcrc->isEnabled());
  QVERIFY(!Form1->Timer1->isActive());
  QVERIFY(!Form1->Timer2->isActive());
  QCOMPARE(Form1->SendCounter, 0);
  QCOMPARE(QApplication::focusWidget(), Form1->BasicSettingsBtn);
  QVERIFY(!Fterminal->isVisible());
  QVERIFY(!Fpomoc->isVisible());
  QVERIFY(!SerialBasicDLG->isVisible());
  // Without the port (no COM2 here) the window opens all the same.
  QVERIFY(!Form1->SerialPort1->Active());
}

// Walks Qt's focus chain from the first control and keeps what the Tab key would stop at. The
// whole list is compared, so a control added to the form needs its name put in at its place here.
void TestMainWindow::tabOrder() {
  QStringList order;
  QWidget* w = Form1->BasicSettingsBtn;
  // The chain is a ring: the body runs once for the starting control before the condition is
  // looked at, and the walk ends when it comes round to it again.
  do {
    // Leaves out what Tab passes over, such as the disabled Chcrc and the hidden Kropka.
    // Visibility is asked relative to Form1, so it does not depend on the form itself being shown.
    if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(Form1))
      order << w->objectName();
    w = w->nextInFocusChain();
  } while (w != Form1->BasicSettingsBtn);
  // qt_spinbox_lineedit is Qt's own name for the editor inside a spin box. It is a link of the
  // chain too, so each spin box shows up as two entries.
  QCOMPARE(order, QStringList({"BasicSettingsBtn", "Edit1", "SendBtn", "Lcyfr", "Adres", "Cadres",
                               "Start", "Koniec", "Atrybut", "Cstart", "Catr", "Ckoniec", "Button1",
                               "Button2", "Button3", "CBjasn", "Chmiganie", "Chkropka", "CBkropka",
                               "ScrollBar1", "Chwygas", "Crlfcb",
                               // The repeat beside "Wyslij".
                               "RepeatInterval", "qt_spinbox_lineedit", "RepeatCount",
                               "qt_spinbox_lineedit", "RepeatBtn",
                               // The row of the control lines (the break button waits for an
                               // open port).
                               "DtrSwitch", "RtsSwitch", "BreakLength"}));
}

void TestMainWindow::dataFieldNotSelectedByTab() {
  QCOMPARE(QApplication::focusWidget(), Form1->BasicSettingsBtn);
  QTest::keyClick(Form1->BasicSettingsBtn, Qt::Key_Tab);
  QCOMPARE(QApplication::focusWidget(), Form1->Edit1);
  // A QLineEdit entered by Tab selects its whole text by default, and the next key would then
  // replace the data. The field must not do so.
  QVERIFY(!Form1->Edit1->hasSelectedText());
  // Typing then adds to the text instead of replacing it.
  Form1->Lcyfr->setText(QStringLiteral("10"));
  // The count was raised from 4 to 10 just before, since typing stops at the number in Lcyfr and a
  // fifth character would be dropped.
  QTest::keyClick(Form1->Edit1, '5');
  QCOMPARE(Form1->Edit1->text(), QStringLiteral("12345"));
}

// The default frame is twelve bytes: the start marker 02, two characters each for address, dot
// code and attribute (all "00"), the data "1234" and the end marker 03. The dump line and the
// bytes at the far end must tell the same.
void TestMainWindow::sendDefaultFrame() {
  FarEnd pty;
  QVERIFY(usePty(pty));
  clickSend();
  QCOMPARE(LineCount(), size_t(2));
  const QByteArray header = Line(0);
  QVERIFY2(header.startsWith("Wyslane [1]     Czas:  "), header.constData());
  // 31 is the 23 characters up to and including the two spaces after "Czas:", then eight for
  // hh:mm:ss. The check after this reads the time from place 23 for the same reason.
  QCOMPARE(header.size(), 31);
  QVERIFY(QTime::fromString(QString::fromLatin1(header.mid(23)), "hh:mm:ss").isValid());
  QCOMPARE(Line(1), kDefaultDump);
  QCOMPARE(pty.read(12), QByteArray::fromHex("023030303030303132333403"));
}

void TestMainWindow::sendCountsUp() {
  clickSend();
  clickSend();
  // Each frame writes two lines, a header and a dump line, so the second frame's header is
  // Line(2). A dump of more than 16 bytes would shift this.
  QCOMPARE(LineCount(), size_t(4));
  QVERIFY(Line(2).startsWith("Wyslane [2]     Czas:  "));
  QCOMPARE(Form1->SendCounter, 2);
}

// Each slot's packet leaves whole on a real line (a COM pair under Wine), and the count ends
// the repeat; the slots are far apart, so that a slow start misses none.
void TestMainWindow::repeatSendsTheComposedPacket() {
  FarEnd pty;
  QVERIFY(usePty(pty));
  Form1->RepeatInterval->setValue(200);
  Form1->RepeatCount->setValue(3);
  QTest::mouseClick(Form1->RepeatBtn, Qt::LeftButton);
  QVERIFY(Form1->Repeat->Running());
  const QByteArray frame = QByteArray::fromHex("023030303030303132333403");
  QCOMPARE(pty.read(3 * int(frame.size())), frame.repeated(3));
  // The last bytes may be read before the repeat has noticed that its count is used up, so its end
  // is awaited apart from the reading.
  QTRY_VERIFY_WITH_TIMEOUT(!Form1->Repeat->Running(), 10000);
  QVERIFY2(Form1->RepeatState->text().startsWith(QStringLiteral("wysłano 3 z 3")),
           qPrintable(Form1->RepeatState->text()));
  // Repeated frames raise the same counter as single presses do.
  QCOMPARE(Form1->SendCounter, 3);
}

// "Testy" opens the tests window; its identify run over two addresses sends each address's
// frame on the line, in order, with the run's lines in the terminal.
void TestMainWindow::testsWindowRunsOnTheLine() {
  FarEnd pty;
  QVERIFY(usePty(pty));
  QTest::mouseClick(Form1->Button3, Qt::LeftButton);
  TTesty& testy = *Form1->Testy;
  QVERIFY(QTest::qWaitForWindowExposed(&testy));
  // The range is in hexadecimal: 09 to 0A is two addresses, and the step between them goes from a
  // digit to a letter.
  testy.findChild<QLineEdit*>("Od")->setText("09");
  testy.findChild<QLineEdit*>("Do")->setText("0A");
  testy.findChild<QSpinBox*>("CzasKroku")->setValue(20);
  QTest::mouseClick(testy.findChild<QPushButton*>("Start"), Qt::LeftButton);
  QVERIFY(testy.Run());
  QTRY_VERIFY_WITH_TIMEOUT(testy.Run()->Ended(), 10000);
  // Two frames of 16 bytes: 02, the address, "0000" for dot code and attribute, eight characters
  // of data with the address at their right end, and 03.
  QCOMPARE(pty.read(32), QByteArray("\x02"
                                    "090000      09"
                                    "\x03\x02"
                                    "0A0000      0A"
                                    "\x03"));
  // Picks the run's lines out of the terminal, between which the frames' own lines stand. The 30
  // characters cut off are ten for the "Test" mark, seventeen for date and time and three for " :
  // ".
  QStringList tests;
  for (size_t i = 0; i < LineCount(); ++i)
    if (Line(i).startsWith("    Test  ")) tests << FromCp1250(Line(i).toStdString()).mid(30);
  // Only the first and the last line are fixed by text; for what stands between them it is enough
  // that at least one line is there.
  QVERIFY(tests.size() >= 3);
  QCOMPARE(tests.first(), QStringLiteral("start: kroków w rundzie 2, rund 1"));
  QVERIFY2(tests.last().startsWith("razem: wysłano 2, nie wysłano 0"), qPrintable(tests.last()));
  QCOMPARE(Form1->SendCounter, 2);
}

// The rows are object names of controls that are not push buttons: line edits, a check box, combo
// boxes and the scroll bar. In any of them Enter sends the frame as "Wyslij" does.
void TestMainWindow::enterRule_data() {
  QTest::addColumn<QString>("control");
  for (const char* name : {"Edit1", "Lcyfr", "Start", "Koniec", "Cstart", "Crlfcb", "CBjasn",
                           "CBkropka", "ScrollBar1", "Atrybut", "Adres"})
    QTest::newRow(name) << QString::fromLatin1(name);
}

void TestMainWindow::enterRule() {
  QFETCH(QString, control);
  auto* widget = Form1->findChild<QWidget*>(control);
  QVERIFY(widget);
  widget->setFocus();
  QCOMPARE(QApplication::focusWidget(), widget);
  QTest::keyClick(widget, Qt::Key_Return);
  waitForTick();
  QCOMPARE(LineCount(), size_t(2));
  // The unchanged default dump also shows that Enter altered nothing in the control that had the
  // focus.
  QCOMPARE(Line(1), kDefaultDump);
}

// The other side of enterRule(): a focused push button keeps Enter for itself, so the terminal
// opens and no frame is armed.
void TestMainWindow::enterOnButtonPressesThatButton() {
  Form1->Button2->setFocus();
  QTest::keyClick(Form1->Button2, Qt::Key_Return);
  QVERIFY(Fterminal->isVisible());
  QVERIFY(!Form1->Timer1->isActive());
  QCOMPARE(LineCount(), size_t(0));
}

void TestMainWindow::altW() {
  // The focus is put in a field that refuses letters, so the test also shows that Alt+W reaches
  // the button and is not taken for typed text.
  Form1->Start->setFocus();
  // waitForTick() would not do after this key: Timer1 is not yet armed while the button is still
  // animated, so it would return at once. The lines themselves are awaited instead.
  QTest::keyClick(Form1->Start, Qt::Key_W, Qt::AltModifier);
  // A shortcut presses the button with a short animation before it clicks.
  QTRY_COMPARE(LineCount(), size_t(2));
  QCOMPARE(Form1->Start->text(), QStringLiteral("02"));
}

void TestMainWindow::markerKeyFilter_data() {
  QTest::addColumn<QString>("field");
  QTest::addColumn<QChar>("key");
  QTest::addColumn<QString>("afterwards");
  QTest::newRow("Start G") << "Start" << QChar(u'G') << "02";
  QTest::newRow("Start space") << "Start" << QChar(u' ') << "02";
  QTest::newRow("Start minus") << "Start" << QChar(u'-') << "02";
  QTest::newRow("Koniec z") << "Koniec" << QChar(u'z') << "03";
}

// A key that is no hexadecimal digit is dropped with the box "blad", and the marker keeps its two
// digits.
void TestMainWindow::markerKeyFilter() {
  QFETCH(QString, field);
  QFETCH(QChar, key);
  QFETCH(QString, afterwards);
  auto* edit = Form1->findChild<QLineEdit*>(field);
  edit->setFocus();
  edit->setCursorPosition(1);
  // Must stand before the key is sent: the box is modal, and the key click does not return until
  // something has closed it.
  ModalCloser closer;
  QTest::keyClick(edit, key.toLatin1());
  QCOMPARE(edit->text(), afterwards);
  QCOMPARE(closer.boxes.size(), 1);
  QCOMPARE(closer.boxes[0].text, QStringLiteral("blad"));
  QCOMPARE(closer.boxes[0].title, QString(kTovikTitle));
  QCOMPARE(closer.boxes[0].icon, QMessageBox::NoIcon);
  QCOMPARE(closer.boxes[0].buttons, 1);
}

void TestMainWindow::composedTextFiltered_data() {
  QTest::addColumn<QString>("field");
  QTest::addColumn<QString>("composed");
  QTest::addColumn<QString>("afterwards");
  QTest::addColumn<int>("boxes");
  // What a dead key (dead_ogonek then a) or an input method commits.
  QTest::newRow("ogonek in Start") << "Start" << QStringLiteral("ą") << "02" << 1;
  QTest::newRow("ogonek in Koniec") << "Koniec" << QStringLiteral("ą") << "03" << 1;
  QTest::newRow("ogonek in Lcyfr") << "Lcyfr" << QStringLiteral("ą") << "4" << 0;
  QTest::newRow("digit in Lcyfr") << "Lcyfr" << QStringLiteral("7") << "47" << 0;
  QTest::newRow("digits and a letter in Lcyfr") << "Lcyfr" << QStringLiteral("2ę3") << "423" << 0;
}

// Text from an input method comes as a QInputMethodEvent and never passes the key press handling,
// so the fields have to filter it on its own. Markers refuse it with a box. Lcyfr drops what is no
// digit without a word and keeps the rest: "4" followed by "2ę3" becomes "423".
void TestMainWindow::composedTextFiltered() {
  QFETCH(QString, field);
  QFETCH(QString, composed);
  QFETCH(QString, afterwards);
  QFETCH(int, boxes);
  auto* edit = Form1->findChild<QLineEdit*>(field);
  edit->setFocus();
  edit->end(false);
  ModalCloser closer;
  QInputMethodEvent event;
  event.setCommitString(composed);
  QApplication::sendEvent(edit, &event);
  QCOMPARE(edit->text(), afterwards);
  // The box may come up only after sendEvent() has returned, so the count is awaited. For the rows
  // without a box the wait ends at once with 0.
  QTRY_COMPARE(closer.boxes.size(), boxes);
  if (boxes) QCOMPARE(closer.boxes[0].text, QStringLiteral("blad"));
}

// Values passed through while typing must raise no box: the emptied field shows three blanks, and
// a single digit is taken as it is. Small letters stay as typed, and 1b is named ESC like 1B.
void TestMainWindow::markerTyping() {
  ModalCloser closer;
  Form1->Start->setFocus();
  Form1->Start->end(false);
  QTest::keyClick(Form1->Start, Qt::Key_Backspace);
  QTest::keyClick(Form1->Start, Qt::Key_Backspace);
  QCOMPARE(Form1->Label7->text(), QStringLiteral("   "));
  QTest::keyClicks(Form1->Start, "1b");
  QCOMPARE(Form1->Start->text(), QStringLiteral("1b"));
  QCOMPARE(Form1->Label7->text(), QStringLiteral("\"ESC\""));
  Form1->Koniec->setFocus();
  Form1->Koniec->selectAll();
  QTest::keyClicks(Form1->Koniec, "0D");
  QCOMPARE(Form1->Label8->text(), QStringLiteral("\"CR\""));
  QVERIFY(closer.boxes.isEmpty());
}

// Unlike the marker fields, the count drops a wrong key with no box. The minus is dropped too, so
// a negative count can only get in by pasting.
void TestMainWindow::lcyfrRejectsLettersSilently() {
  ModalCloser closer;
  Form1->Lcyfr->setFocus();
  Form1->Lcyfr->end(false);
  QTest::keyClick(Form1->Lcyfr, 'a');
  QTest::keyClick(Form1->Lcyfr, '-');
  QCOMPARE(Form1->Lcyfr->text(), QStringLiteral("4"));
  QTest::keyClick(Form1->Lcyfr, '2');
  QCOMPARE(Form1->Lcyfr->text(), QStringLiteral("42"));
  QVERIFY(closer.boxes.isEmpty());
}

// A paste goes round the key filter, so "G1" does get into the field. The conversion then fails
// and is told in a box, where "$" marks the number as hexadecimal, and the label stays at the last
// good marker.
void TestMainWindow::pasteNonHexIntoStart() {
  ModalCloser closer;
  QApplication::clipboard()->setText(QStringLiteral("G1"));
  Form1->Start->selectAll();
  Form1->Start->paste();
  QCOMPARE(Form1->Start->text(), QStringLiteral("G1"));
  QCOMPARE(closer.boxes.size(), 1);
  QCOMPARE(closer.boxes[0].text, QStringLiteral("'$G1' is not a valid integer value."));
  QCOMPARE(closer.boxes[0].title, QString(kTovikTitle));
  QCOMPARE(closer.boxes[0].icon, QMessageBox::Critical);
  QCOMPARE(closer.boxes[0].buttons, 1);
  QCOMPARE(Form1->Label7->text(), QStringLiteral("\"STX\""));
  // The program goes on.
  Form1->Start->setText(QStringLiteral("1F"));
  QCOMPARE(Form1->Label7->text(), QStringLiteral("\"US\""));
  // Still the one box from the paste: the good value 1F, named US, raised none.
  QCOMPARE(closer.boxes.size(), 1);
}

void TestMainWindow::pasteHugeNumberIntoLcyfr() {
  ModalCloser closer;
  // Eleven digits, more than a 32-bit integer holds, so the conversion fails as it does for text
  // that is no number. The data field must stay uncut in that case.
  QApplication::clipboard()->setText(QStringLiteral("99999999999"));
  Form1->Lcyfr->selectAll();
  Form1->Lcyfr->paste();
  QCOMPARE(closer.boxes.size(), 1);
  QCOMPARE(closer.boxes[0].text, QStringLiteral("'99999999999' is not a valid integer value."));
  QCOMPARE(Form1->Edit1->text(), QStringLiteral("1234"));
  // Sending reads the same number: the same box, and nothing is armed.
  QTest::mouseClick(Form1->SendBtn, Qt::LeftButton);
  QCOMPARE(closer.boxes.size(), 2);
  QVERIFY(!Form1->Timer1->isActive());
}

// Atrybut shows the attribute in binary and Label5 the same value in hexadecimal. Blinking is the
// lowest bit (01h) and blanking the second from the top (40h). Each box changes only its own bit.
void TestMainWindow::blinkingAndBlanking() {
  QTest::mouseClick(Form1->Chmiganie, Qt::LeftButton);
  QVERIFY(Form1->Chmiganie->isChecked());
  QCOMPARE(Form1->Atrybut->text(), QStringLiteral("00000001"));
  QCOMPARE(Form1->Label5->text(), QStringLiteral("01h"));
  QTest::mouseClick(Form1->Chmiganie, Qt::LeftButton);
  QCOMPARE(Form1->Atrybut->text(), QStringLiteral("00000000"));
  QCOMPARE(Form1->Label5->text(), QStringLiteral("00h"));
  QTest::mouseClick(Form1->Chwygas, Qt::LeftButton);
  QCOMPARE(Form1->Atrybut->text(), QStringLiteral("01000000"));
  QCOMPARE(Form1->Label5->text(), QStringLiteral("40h"));
}

void TestMainWindow::spaceBarWritesAttribute() {
  Form1->Chmiganie->setFocus();
  QTest::keyClick(Form1->Chmiganie, Qt::Key_Space);
  QVERIFY(Form1->Chmiganie->isChecked());
  QCOMPARE(Form1->Atrybut->text(), QStringLiteral("00000001"));
  QCOMPARE(Form1->Label5->text(), QStringLiteral("01h"));
  Form1->Chwygas->setFocus();
  QTest::keyClick(Form1->Chwygas, Qt::Key_Space);
  QCOMPARE(Form1->Atrybut->text(), QStringLiteral("01000001"));
  clickSend();
  // The attribute travels as two hexadecimal characters: 01000001 is 41h, so "4" and "1" leave as
  // 34 31, after the address and the dot code.
  QVERIFY(Line(1).startsWith(" 02 30 30 30 30 34 31 31 32 33 34 03"));
}

void TestMainWindow::rightButtonWritesState() {
  // A right click does not toggle the box, yet its release writes the box's state to the
  // attribute. Here both are already clear, so nothing changes.
  QTest::mouseClick(Form1->Chmiganie, Qt::RightButton);
  QVERIFY(!Form1->Chmiganie->isChecked());
  QCOMPARE(Form1->Atrybut->text(), QStringLiteral("00000000"));
  // A state the attribute lacks is written by any release on the box.
  Form1->Atrybut->setText(QStringLiteral("00000001"));
  QTest::mouseClick(Form1->Chmiganie, Qt::RightButton);
  QCOMPARE(Form1->Atrybut->text(), QStringLiteral("00000000"));
  QCOMPARE(Form1->Label5->text(), QStringLiteral("00h"));
}

// The three settings share one attribute: blanking 40h, blinking 01h and the last brightness 06h
// add up to 47h, sent as the characters 34 37.
void TestMainWindow::attribute47() {
  QTest::mouseClick(Form1->Chwygas, Qt::LeftButton);
  QTest::mouseClick(Form1->Chmiganie, Qt::LeftButton);
  Form1->CBjasn->setFocus();
  QTest::keyClick(Form1->CBjasn, Qt::Key_End);
  QCOMPARE(Form1->CBjasn->currentText(), QStringLiteral(" 25%"));
  QCOMPARE(Form1->Atrybut->text(), QStringLiteral("01000111"));
  QCOMPARE(Form1->Label5->text(), QStringLiteral("47h"));
  clickSend();
  QVERIFY(Line(1).startsWith(" 02 30 30 30 30 34 37 31"));
}

// Items 1 to 8 each set one bit, counted from the right: item 1 gives 01, item 3 gives 04, item 8
// gives 80. Item 9, with the dot in front of all digits, does not follow this and has the code F0.
void TestMainWindow::dotList_data() {
  QTest::addColumn<int>("item");
  QTest::addColumn<QString>("code");
  QTest::newRow(".00000000") << 9 << "F0";
  QTest::newRow("0.0000000") << 8 << "80";
  QTest::newRow("00.000000") << 7 << "40";
  QTest::newRow("0000.0000") << 5 << "10";
  QTest::newRow("000000.00") << 3 << "04";
  QTest::newRow("00000000.") << 1 << "01";
}

void TestMainWindow::dotList() {
  QFETCH(int, item);
  QFETCH(QString, code);
  Form1->CBkropka->setFocus();
  // The item is reached by keys because only a choice by the operator writes the code;
  // programSelectionRaisesNothing() shows that setCurrentIndex() does not.
  for (int i = 0; i < item; ++i) QTest::keyClick(Form1->CBkropka, Qt::Key_Down);
  QCOMPARE(Form1->CBkropka->currentIndex(), item);
  QCOMPARE(Form1->Kropka->text(), code);
  QCOMPARE(Form1->Label9->text(), code + u'h');
  clickSend();
  // The dot code stands after the start marker and the address, as the character codes of its two
  // digits: "F0" is seen as 46 30.
  QVERIFY(Line(1).startsWith(" 02 30 30 " + QByteArray::number(code.at(0).unicode(), 16) + " " +
                             QByteArray::number(code.at(1).unicode(), 16) + " 30 30"));
}

// Item n writes 2n into the attribute, so brightness takes the two bits above the blinking bit:
// 75% is 02h, 50% is 04h and 25% is 06h.
void TestMainWindow::brightness_data() {
  QTest::addColumn<int>("item");
  QTest::addColumn<QString>("attribute");
  QTest::addColumn<QString>("label");
  QTest::newRow(" 75%") << 1 << "00000010"
                        << "02h";
  QTest::newRow(" 50%") << 2 << "00000100"
                        << "04h";
  QTest::newRow(" 25%") << 3 << "00000110"
                        << "06h";
}

void TestMainWindow::brightness() {
  QFETCH(int, item);
  QFETCH(QString, attribute);
  QFETCH(QString, label);
  Form1->CBjasn->setFocus();
  for (int i = 0; i < item; ++i) QTest::keyClick(Form1->CBjasn, Qt::Key_Down);
  QCOMPARE(Form1->Atrybut->text(), attribute);
  QCOMPARE(Form1->Label5->text(), label);
  // Back at 100% the brightness bits must be cleared, not merely left or added to.
  QTest::keyClick(Form1->CBjasn, Qt::Key_Home);
  QCOMPARE(Form1->Atrybut->text(), QStringLiteral("00000000"));
  QCOMPARE(Form1->Label5->text(), QStringLiteral("00h"));
}

// Setting an item from the program writes neither the hidden code nor the attribute. Label5 still
// has its designed leading space, so it was not written even with an equal value.
void TestMainWindow::programSelectionRaisesNothing() {
  Form1->CBkropka->setCurrentIndex(9);
  Form1->CBjasn->setCurrentIndex(3);
  QCOMPARE(Form1->Kropka->text(), QStringLiteral("00"));
  QCOMPARE(Form1->Atrybut->text(), QStringLiteral("00000000"));
  QCOMPARE(Form1->Label5->text(), QStringLiteral(" 00h"));
}

void TestMainWindow::scrollBar_data() {
  QTest::addColumn<int>("position");
  QTest::addColumn<QString>("address");
  QTest::addColumn<QString>("decimal");
  QTest::newRow("top") << 0 << "FF"
                       << "255";
  QTest::newRow("one down") << 1 << "FE"
                            << "254";
  QTest::newRow("245") << 245 << "0A"
                       << "010";
  QTest::newRow("bottom") << 255 << "00"
                          << "000";
}

void TestMainWindow::scrollBar() {
  QFETCH(int, position);
  QFETCH(QString, address);
  QFETCH(QString, decimal);
  // A scroll bar tells of a value only when it changes. It stands at 255 at start, so without this
  // move to the far end the "bottom" row would set the same value again and check nothing.
  Form1->ScrollBar1->setValue(position == 255 ? 0 : 255);
  Form1->ScrollBar1->setValue(position);
  QCOMPARE(Form1->Adres->text(), address);
  QCOMPARE(Form1->Label4->text(), decimal);
}

// With Crlfcb on, the end marker is the two bytes 0D 0A and the labels stand in for the Koniec
// field. That field is only hidden, so its 03 and its name ETX are there again when the option
// goes off.
void TestMainWindow::crlfOption() {
  QTest::mouseClick(Form1->Crlfcb, Qt::LeftButton);
  QVERIFY(Form1->Koniec->isHidden());
  QVERIFY(Form1->Label8->isHidden());
  QVERIFY(!Form1->Label10->isHidden());
  QVERIFY(!Form1->StaticText11->isHidden());
  clickSend();
  QVERIFY(Line(1).startsWith(" 02 30 30 30 30 30 30 31 32 33 34 0D 0A    "));
  // Switching the end marker itself off must not bring the other view back: only Crlfcb decides
  // which of the two is shown.
  QTest::mouseClick(Form1->Ckoniec, Qt::LeftButton);
  QVERIFY(!Form1->Label10->isHidden());
  QTest::mouseClick(Form1->Crlfcb, Qt::LeftButton);
  QVERIFY(!Form1->Koniec->isHidden());
  QVERIFY(!Form1->Label8->isHidden());
  QVERIFY(Form1->Label10->isHidden());
  QCOMPARE(Form1->Koniec->text(), QStringLiteral("03"));
  QCOMPARE(Form1->Label8->text(), QStringLiteral("\"ETX\""));
}

// A new count deletes at most 32 characters, starting right after the ones to keep. From 40
// characters with count 4, places 4 to 35 go, which leaves "ABCD" and the last four, "klmn". Count
// 0 removes the first 32 and leaves eight.
void TestMainWindow::lcyfrCut_data() {
  QTest::addColumn<QString>("data");
  QTest::addColumn<QString>("count");
  QTest::addColumn<QString>("left");
  const QString forty = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmn");
  QTest::newRow("2 cuts") << "1234"
                          << "2"
                          << "12";
  QTest::newRow("10 keeps") << "1234"
                            << "10"
                            << "1234";
  QTest::newRow("40 to 4") << forty << "4"
                           << "ABCDklmn";
  QTest::newRow("0 deletes 32") << forty << "0" << forty.mid(32);
}

void TestMainWindow::lcyfrCut() {
  QFETCH(QString, data);
  QFETCH(QString, count);
  QFETCH(QString, left);
  // The cut happens when the count's text changes. The field starts at "4", so going through 100
  // makes the row that sets 4 a real change.
  Form1->Lcyfr->setText(QStringLiteral("100"));
  Form1->Edit1->setText(data);
  Form1->Lcyfr->setText(count);
  QCOMPARE(Form1->Edit1->text(), left);
}

// An empty count cannot stay: the field puts "1" in itself, and that counts as a new count, so the
// data is cut to one character as well.
void TestMainWindow::lcyfrEmptiedPutsOneBack() {
  Form1->Lcyfr->setFocus();
  Form1->Lcyfr->end(false);
  QTest::keyClick(Form1->Lcyfr, Qt::Key_Backspace);
  QCOMPARE(Form1->Lcyfr->text(), QStringLiteral("1"));
  QCOMPARE(Form1->Edit1->text(), QStringLiteral("1"));
}

// Typing is limited by the number in Lcyfr: at 4 the full field drops both keys, and at 10 it
// takes six of the nine that follow.
void TestMainWindow::typingLimit() {
  Form1->Edit1->setFocus();
  Form1->Edit1->end(false);
  QTest::keyClicks(Form1->Edit1, "56");
  QCOMPARE(Form1->Edit1->text(), QStringLiteral("1234"));
  Form1->Lcyfr->setText(QStringLiteral("10"));
  QTest::keyClicks(Form1->Edit1, "567890ABC");
  QCOMPARE(Form1->Edit1->text(), QStringLiteral("1234567890"));
  // A paste keeps what fits.
  Form1->Lcyfr->setText(QStringLiteral("12"));
  QApplication::clipboard()->setText(QStringLiteral("xyz"));
  Form1->Edit1->end(false);
  Form1->Edit1->paste();
  QCOMPARE(Form1->Edit1->text(), QStringLiteral("1234567890xy"));
  // 0 puts no limit on typing.
  Form1->Lcyfr->setText(QStringLiteral("0"));
  // Setting the count to 0 has just deleted the data, as lcyfrCut_data() tells, so the text is put
  // back first. Then 4 + 40 characters make 44.
  Form1->Edit1->setText(QStringLiteral("1234"));
  Form1->Edit1->end(false);
  QTest::keyClicks(Form1->Edit1, QString(40, u'x'));
  QCOMPARE(Form1->Edit1->text().size(), 44);
}

// A count below zero can be pasted. It must neither break the cut nor block typing; it is refused
// only when a frame is to be sent.
void TestMainWindow::negativeCountIsSafe() {
  ModalCloser closer;
  const QString forty = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmn");
  Form1->Lcyfr->setText(QStringLiteral("100"));
  Form1->Edit1->setText(forty);
  QApplication::clipboard()->setText(QStringLiteral("-5"));
  Form1->Lcyfr->selectAll();
  Form1->Lcyfr->paste();
  QCOMPARE(Form1->Lcyfr->text(), QStringLiteral("-5"));
  // The 32 characters to delete start at place -5, so five of them fall before the text and only
  // 27 are removed. 13 of the 40 are left.
  QCOMPARE(Form1->Edit1->text(), forty.mid(27));
  Form1->Edit1->end(false);
  QTest::keyClicks(Form1->Edit1, QString(50, u'x'));
  QCOMPARE(Form1->Edit1->text().size(), 13 + 50);
  QVERIFY(closer.boxes.isEmpty());
  // Any length is greater than -5, so the data counts as too long and the press ends in the box.
  QTest::mouseClick(Form1->SendBtn, Qt::LeftButton);
  QCOMPARE(closer.boxes.size(), 1);
  QCOMPARE(closer.boxes[0].text, QStringLiteral("Za dlugi ciąg danych!"));
}

void TestMainWindow::tooLongData() {
  ModalCloser closer;
  // Text set by the program passes the typing limit, which is how five characters get in at count
  // 4. The length is checked again at the press: nothing is armed, counted or written. Once the
  // text fits, the same button sends.
  Form1->Edit1->setText(QStringLiteral("12345"));
  QTest::mouseClick(Form1->SendBtn, Qt::LeftButton);
  QVERIFY(!Form1->Timer1->isActive());
  QCOMPARE(closer.boxes.size(), 1);
  QCOMPARE(closer.boxes[0].text, QStringLiteral("Za dlugi ciąg danych!"));
  QCOMPARE(closer.boxes[0].title, QString(kTovikTitle));
  QCOMPARE(closer.boxes[0].icon, QMessageBox::NoIcon);
  QCOMPARE(closer.boxes[0].buttons, 1);
  QCOMPARE(LineCount(), size_t(0));
  QCOMPARE(Form1->SendCounter, 0);
  Form1->Edit1->setText(QStringLiteral("1234"));
  clickSend();
  QCOMPARE(LineCount(), size_t(2));
}

// Empty data is passed over without a box, unlike data that is too long.
void TestMainWindow::emptyDataIgnored() {
  ModalCloser closer;
  Form1->Edit1->clear();
  QTest::mouseClick(Form1->SendBtn, Qt::LeftButton);
  QVERIFY(!Form1->Timer1->isActive());
  QVERIFY(closer.boxes.isEmpty());
  QCOMPARE(LineCount(), size_t(0));
}

void TestMainWindow::polishLetterIsOneByte() {
  FarEnd pty;
  QVERIFY(usePty(pty));
  const QList<QCheckBox*> enables = {Form1->Cstart, Form1->Cadres, Form1->Chkropka, Form1->Catr,
                                     Form1->Ckoniec};
  // All the parts are on at start, as the default frame shows, so one click each takes start
  // marker, address, dot code, attribute and end marker out. What is left on the line is the data
  // alone.
  for (QCheckBox* box : enables) QTest::mouseClick(box, Qt::LeftButton);
  Form1->Lcyfr->setText(QStringLiteral("10"));
  // Five characters, hence the count raised to 10, become three bytes: "ą" is B9 in Windows-1250,
  // "$0d" stands for the single byte 0D, and a character that has no place in that code page
  // becomes "?", 3F.
  Form1->Edit1->setText(QStringLiteral("ą$0d中"));
  QTest::mouseClick(Form1->SendBtn, Qt::LeftButton);
  waitForTick();
  QVERIFY(Line(1).startsWith(" B9 0D 3F    "));
  QCOMPARE(pty.read(3), QByteArray("\xb9\r?"));
}

// A press while a frame is already armed adds no second one, so two quick presses count and send
// once.
void TestMainWindow::twoPressesOneFrame() {
  QTest::mouseClick(Form1->SendBtn, Qt::LeftButton);
  QTest::mouseClick(Form1->SendBtn, Qt::LeftButton);
  waitForTick();
  // A second tick, were one armed, would be due well before this.
  QVERIFY(support::qt::PastTimersDueWithin(50));
  QCOMPARE(LineCount(), size_t(2));
  QCOMPARE(Form1->SendCounter, 1);
}

// The press was good, but the data is looked at again at the tick. A field emptied in between
// means no frame, no lines and no count.
void TestMainWindow::dataEmptiedBeforeTick() {
  QTest::mouseClick(Form1->SendBtn, Qt::LeftButton);
  QVERIFY(Form1->Timer1->isActive());
  Form1->Edit1->clear();
  waitForTick();
  QCOMPARE(LineCount(), size_t(0));
  QCOMPARE(Form1->SendCounter, 0);
}

// Forty bytes make a header and three dump lines of 16, 16 and 8 bytes. The values step by 7 and
// wrap past 255: the third dump line starts with 32 * 7 = 224, E0, and runs from FC on to 03.
// Reception does not open a hidden terminal.
void TestMainWindow::receivedCluster() {
  FarEnd pty;
  QVERIFY(usePty(pty));
  QByteArray bytes;
  for (int i = 0; i < 40; ++i) bytes.append(char(i * 7));
  pty.write(bytes);
  QTRY_VERIFY_WITH_TIMEOUT(LineCount() >= 4, 10000);
  QVERIFY2(Line(0).startsWith("    Odebrane  "), Line(0).constData());
  QCOMPARE(Line(0).size(), 33);
  QVERIFY(Line(1).startsWith(" 00 07 0E 15"));
  QVERIFY(Line(3).startsWith(" E0 E7 EE F5 FC 03 0A 11    "));
  QVERIFY(!Fterminal->isVisible());
}

// The operator may leave "Za dlugi ciąg danych!" open: what arrives meanwhile is shown at once.
void TestMainWindow::clusterShowsWhileAMessageBoxIsOpen() {
  FarEnd pty;
  QVERIFY(usePty(pty));
  Form1->SerialPort1->SetRTOExtraDelayTime(20);
  size_t linesWhileOpen = 0;
  bool boxSeen = false;
  QTimer probe;
  // Runs inside the message box's own event loop, since the click that raised it has not returned
  // yet. The first tick that sees the box sends the bytes; a later one notes the line count before
  // it closes the box, which proves that the lines came while it was open.
  connect(&probe, &QTimer::timeout, this, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    if (!boxSeen) {
      boxSeen = true;
      pty.write("while the box is open");
    } else if (LineCount() >= 3) {
      linesWhileOpen = LineCount();
      box->button(QMessageBox::Ok)->click();
    }
  });
  probe.start(5);
  // If the bytes never show, the box is closed from here. The test then fails on a count of 0
  // instead of waiting in the box for ever.
  QTimer giveUp;
  giveUp.setSingleShot(true);
  connect(&giveUp, &QTimer::timeout, this, [] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) box->reject();
  });
  giveUp.start(10000);
  Form1->Edit1->setText(QStringLiteral("12345"));
  QTest::mouseClick(Form1->SendBtn, Qt::LeftButton);  // returns once the box is closed
  QVERIFY(boxSeen);
  // A header and two dump lines: the 21 bytes are split after 16, so " open" with its space stands
  // on the second.
  QCOMPARE(linesWhileOpen, size_t(3));
  QVERIFY2(Line(0).startsWith("    Odebrane  "), Line(0).constData());
  QVERIFY(Line(1).endsWith(": while the box is"));
  QVERIFY(Line(2).startsWith(" 20 6F 70 65 6E "));
}

void TestMainWindow::secondaryWindows() {
  QTest::mouseClick(Form1->Button2, Qt::LeftButton);
  QVERIFY(Fterminal->isVisible());
  Fterminal->move(50, 60);
  // The place is read back from the window instead of being taken from the numbers given to
  // move(), so the check asks only that a second press leaves the window where it is.
  const QPoint place = Fterminal->pos();
  QTest::mouseClick(Form1->Button2, Qt::LeftButton);
  QCOMPARE(Fterminal->pos(), place);
  clickSend();
  Fterminal->close();
  QVERIFY(!Fterminal->isVisible());
  QTest::mouseClick(Form1->Button2, Qt::LeftButton);
  QVERIFY(Fterminal->isVisible());
  // Closing the terminal only hides it: the frame sent before is still there when it is opened
  // again.
  QCOMPARE(LineCount(), size_t(2));

  QTest::mouseClick(Form1->Button1, Qt::LeftButton);
  QVERIFY(Fpomoc->isVisible());
  Fpomoc->close();
  QVERIFY(!Fpomoc->isVisible());
  QTest::mouseClick(Form1->Button1, Qt::LeftButton);
  QVERIFY(Fpomoc->isVisible());
  QVERIFY(Form1->isVisible());
}

// The status line and the control lines stay in sight under an always-on-top terminal.
void TestMainWindow::terminalOpensBelowTheMainWindow() {
  const QRect available = Form1->screen()->availableGeometry();
  auto openTerminal = [] {
    QTest::mouseClick(Form1->Button2, Qt::LeftButton);
    QVERIFY(Fterminal->isVisible());
  };
  auto closeTerminal = [] {
    Fterminal->close();
    QVERIFY(!Fterminal->isVisible());
  };
  // A child widget's own geometry is relative to its parent, so it is mapped to the screen before
  // it is compared with the terminal's frame.
  auto onScreen = [&](const QWidget* w) { return QRect(w->mapToGlobal(QPoint(0, 0)), w->size()); };
  openTerminal();
  // QRect::bottom() is the last row inside the frame, so one more is the first row below it: the
  // two windows touch without overlapping.
  QCOMPARE(Fterminal->frameGeometry().top(), Form1->frameGeometry().bottom() + 1);
  QCOMPARE(Fterminal->frameGeometry().left(), 111);
  QVERIFY(!Fterminal->frameGeometry().intersects(onScreen(Form1->PortStatus)));
  QVERIFY(!Fterminal->frameGeometry().intersects(onScreen(Form1->ControlLines)));
  closeTerminal();

  // The main window moved and grown: the terminal follows it, up only as far as the screen
  // needs.
  Form1->move(Form1->x() + 30, Form1->y() - 20);
  openTerminal();
  QCOMPARE(Fterminal->frameGeometry().top(), Form1->frameGeometry().bottom() + 1);
  closeTerminal();
  Form1->setFixedHeight(Form1->height() + 40);
  openTerminal();
  QCOMPARE(Fterminal->frameGeometry().top(), Form1->frameGeometry().bottom() + 1);
  closeTerminal();
  // Leaves the main window so low that the terminal does not fit beneath it. The terminal is then
  // moved up until its lower edge meets the screen's, and its left edge stays where it was.
  Form1->move(Form1->x(), available.bottom() - Form1->frameGeometry().height());
  openTerminal();
  QCOMPARE(Fterminal->frameGeometry().bottom(), available.bottom());
  QCOMPARE(Fterminal->frameGeometry().left(), 111);
  closeTerminal();

  // Once the operator has put it elsewhere, it opens there for the rest of the run.
  openTerminal();
  Fterminal->move(40, 50);
  const QPoint chosen = Fterminal->pos();
  closeTerminal();
  // The main window moves once more, which would have moved the terminal too while it still
  // followed.
  Form1->move(Form1->x() - 30, Form1->y() + 20);
  openTerminal();
  QCOMPARE(Fterminal->pos(), chosen);
}

// The terminal stays on top: the settings dialog and every message box are made to stay above
// the window they must not open under (the offscreen platform has no stacking to look at).
void TestMainWindow::dialogsOpenAboveTheTerminal() {
  QTest::mouseClick(Form1->Button2, Qt::LeftButton);
  QVERIFY(Fterminal->isVisible());
  const QWindow* dialogOwner = nullptr;
  {
    // The owner can be read only while the dialog is up, so it is taken in the closer's callback.
    // The callback also has to end the dialog, as the click on the button waits for that.
    ModalCloser closer([&](QDialog* dialog) {
      dialogOwner = dialog->windowHandle()->transientParent();
      dialog->reject();
    });
    QTest::mouseClick(Form1->BasicSettingsBtn, Qt::LeftButton);
  }
  QCOMPARE(dialogOwner, Fterminal->windowHandle());
  // Made only after the block above has ended the first closer, so that a single one is at work
  // for the message boxes.
  ModalCloser closer;
  Form1->Edit1->setText(QStringLiteral("12345"));
  QTest::mouseClick(Form1->SendBtn, Qt::LeftButton);
  QCOMPARE(closer.boxes.size(), 1);
  QCOMPARE(closer.boxes[0].owner, Fterminal->windowHandle());
  // With the terminal hidden, the main window is the one to stay above.
  Fterminal->close();
  // Closing the terminal may leave no active window, so the main window is made active again
  // before the next box. The data is still too long, and the same press raises it.
  Form1->activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(Form1));
  QTest::mouseClick(Form1->SendBtn, Qt::LeftButton);
  QCOMPARE(closer.boxes.size(), 2);
  QCOMPARE(closer.boxes[1].owner, Form1->windowHandle());
}

// A box from inside the settings dialog (a port name left empty) stays above the dialog.
void TestMainWindow::dialogBoxAboveTheDialog() {
  if (!kPortNamesTyped) QSKIP("port names are chosen from the list here, not typed");
  QTest::mouseClick(Form1->Button2, Qt::LeftButton);
  QList<ModalCloser::Box> fromDialog;
  {
    ModalCloser closer([&](QDialog* dialog) {
      // Nested in the callback: accept() with an empty name raises a box over the dialog, and this
      // one closes it while the outer closer is still busy with the dialog. The boxes are copied
      // out before it goes, and reject() then ends the dialog with nothing taken.
      ModalCloser inner;
      dialog->findChild<QComboBox*>(QStringLiteral("CBPort"))->setEditText(QString());
      dialog->accept();
      fromDialog = inner.boxes;
      dialog->reject();
    });
    QTest::mouseClick(Form1->BasicSettingsBtn, Qt::LeftButton);
  }
  QCOMPARE(fromDialog.size(), 1);
  QCOMPARE(fromDialog[0].owner, SerialBasicDLG->windowHandle());
}

// The numbers are the component's codes as the status line spells them: parity 0 to 4 is N, O, E,
// M and S, and stop bits 0 and 1 are "1" and "1.5". So 7, 2, 1 reads 7E1.5.
void TestMainWindow::portStatusLine_data() {
  QTest::addColumn<bool>("open");
  QTest::addColumn<uint>("baud");
  QTest::addColumn<int>("dataBits");
  QTest::addColumn<int>("parity");
  QTest::addColumn<int>("stopBits");
  QTest::addColumn<int>("flow");
  QTest::addColumn<QString>("settingsAndState");  // after "Port <name>   "

  QTest::newRow("open 115200 8N1") << true << 115200u << 8 << 0 << 0 << 0 << "115200 8N1   otwarty";
  // 8N1: a pty carries no other frame (and under Wine refuses the others).
  QTest::newRow("open with XON/XOFF")
      << true << 19200u << 8 << 0 << 0 << serial::Flow::kXonXoff.Bits()
      << "19200 8N1 XON/XOFF   otwarty";
  QTest::newRow("closed 9600 7E1.5")
      << false << 9600u << 7 << 2 << 1 << 0 << "9600 7E1.5   zamknięty";
  QTest::newRow("closed mark, RTS/CTS")
      << false << 110u << 5 << 3 << 0 << serial::Flow::kRtsCts.Bits()
      << "110 5M1 RTS/CTS   zamknięty";
  QTest::newRow("closed space, DSR/DTR")
      << false << 256000u << 8 << 4 << 0 << serial::Flow::kDsrDtr.Bits()
      << "256000 8S1 DSR/DTR   zamknięty";
  QTest::newRow("closed odd") << false << 600u << 6 << 1 << 0 << 0 << "600 6O1   zamknięty";
}

void TestMainWindow::portStatusLine() {
  QFETCH(bool, open);
  QFETCH(uint, baud);
  QFETCH(int, dataBits);
  QFETCH(int, parity);
  QFETCH(int, stopBits);
  QFETCH(int, flow);
  QFETCH(QString, settingsAndState);
  FarEnd pty;
  QVERIFY(usePty(pty));
  TSerialPort& port = *Form1->SerialPort1;
  // Opened or closed before the settings are changed, so the open rows change a working line and
  // the closed rows a port at rest.
  port.SetActive(open);
  port.SetBaudRate(baud);
  port.SetDataBits(uint8_t(dataBits));
  port.SetParityType(serial::Parity(parity));
  port.SetStopBits(serial::StopBits(stopBits));
  port.SetFlowControl(serial::Flow(flow));
  // The dialog's "Anuluj" is enough to bring the line up to date.
  {
    ModalCloser closer([](QDialog* dialog) { dialog->reject(); });
    QTest::mouseClick(Form1->BasicSettingsBtn, Qt::LeftButton);
  }
  QCOMPARE(Form1->PortStatus->text(), "Port " + pty.path() + "   " + settingsAndState);
  QVERIFY(Form1->PortStatus->isVisible());
}

// Each line: four spaces, "Port", the date and time as the received header writes them, " : "
// and the text; no message box for any of them.
void TestMainWindow::portLinesTellEachEventOnce() {
  const auto texts = PortLineTexts;
  ModalCloser closer;
  TSerialPort& port = *Form1->SerialPort1;
  port.SetActive(false);
  port.SetCommPort(cases::kMissingPort);
  port.SetActive(true);
  port.SetActive(true);  // the same failure again: nothing new
  const QString missing = cases::kMissingPort, why = cases::kMissingWords;
  // One line for two attempts: the second failure has the same cause and is not told again. The
  // status line carries the same words for as long as the port waits.
  QCOMPARE(texts(), QStringList{"nie otwarty " + missing + ": " + why + "; czekam na urządzenie"});
  QCOMPARE(Form1->PortStatus->text(),
           "Port " + missing + "   9600 8N1   nie otwarty: " + why + "; czekam na urządzenie");
  QVERIFY(closer.boxes.isEmpty());
}

void TestMainWindow::portLinesOfALineLostAndBack() {
  const auto texts = PortLineTexts;
  ModalCloser closer;
  TSerialPort& port = *Form1->SerialPort1;
  // By a name that stays, as a device's stable name does: a bare pty number is never waited for.
  support::qt::ReturningLine returning;
  const QString line = returning.name();
  QVERIFY2(!line.isEmpty(), qPrintable(returning.why()));
  QVERIFY(returning.bringUp());
  port.SetCommPort(line.toStdString());
  port.SetActive(true);
  QVERIFY(port.Active());
  returning.takeAway();
  // The loss is noticed while events run, not by takeAway() itself, so the state is awaited.
  QTRY_COMPARE(port.State(), serial::PortState::kLost);
  QCOMPARE(Form1->PortStatus->text(),
           "Port " + line + "   9600 8N1   utracony, czekam na powrót urządzenia");
  // Nothing more while it stays away: its return, made after, is the next line.
  QVERIFY(returning.bringUp());
  // Given 20 s instead of the usual five, since the port has to find the device again and reopen
  // it by itself.
  QTRY_VERIFY_WITH_TIMEOUT(port.Active(), 20000);
  QCOMPARE(texts(),
           (QStringList{"otwarty " + line + " 9600 8N1",
                        "utracony " + line + " (urządzenie zniknęło); czekam na jego powrót",
                        "urządzenie jest, otwarty " + line + " 9600 8N1"}));
  returning.takeAway();
  QTRY_COMPARE(port.State(), serial::PortState::kLost);
  port.SetActive(false);
  // The fourth line is the second loss. Closing a port that is only waiting ends the wait without
  // a word.
  QCOMPARE(texts().size(), 4);  // it was not open: no closing line
  QVERIFY(closer.boxes.isEmpty());
}

// The frame is counted and dumped though the port is closed; the reason is added to its header. It
// is compared in Windows-1250, as the terminal's bytes are. usePty() then skips these lines, so
// Line(0) further down is the second frame's header.
void TestMainWindow::sendThatCannotLeaveSaysWhy() {
  Form1->SerialPort1->SetActive(false);
  clickSend();
  QVERIFY2(Line(0).startsWith("Wyslane [1]     Czas:  "), Line(0).constData());
  QVERIFY2(Line(0).endsWith(" - NIE WYSŁANE: port zamknięty"_cp1250), Line(0).constData());
  QCOMPARE(Line(1), kDefaultDump);
  FarEnd pty;
  QVERIFY(usePty(pty));
  clickSend();
  QCOMPARE(Line(0).size(), 31);  // it leaves: the header as ever
  QCOMPARE(pty.read(12), QByteArray("\x02"
                                    "0000001234"
                                    "\x03"));
}

// A status longer than the line is cut in the middle: the port's name begins it and its state
// ends it; the tooltip holds it whole.
void TestMainWindow::statusLineCutInTheMiddle() {
  const std::string path =
      "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_" + std::string(60, 'A') + "-if00-port0";
  // No device has this name, so the open fails and the status is long twice over: by the name at
  // its beginning and by the reason at its end.
  Form1->SerialPort1->SetCommPort(path);
  Form1->SerialPort1->SetActive(true);
  QVERIFY(!Form1->SerialPort1->Active());
  const QString whole = Form1->PortStatus->toolTip();
  QVERIFY2(whole.startsWith("Port " + QString::fromStdString(path) + "   9600 8N1   nie otwarty"),
           qPrintable(whole));
  const QString shown = Form1->PortStatus->text();
  QVERIFY2(shown.contains(QChar(0x2026)), qPrintable(shown));
  QVERIFY(shown.startsWith(whole.left(12)));
  QVERIFY(shown.endsWith(whole.right(12)));
  // The cut goes by the width in pixels, not by a number of characters, so the shown text has to
  // fit the label in its own font.
  QVERIFY(Form1->PortStatus->fontMetrics().horizontalAdvance(shown) <=
          Form1->PortStatus->contentsRect().width());
}

void TestMainWindow::refusedSettingNamed_data() {
  QTest::addColumn<int>("dataBits");
  QTest::addColumn<int>("stopBits");
  QTest::addColumn<int>("flow");
  QTest::addColumn<QString>("named");  // what the port line and the status line say
  cases::RefusedSettingRows();
}

// The status line shows what the line carries, a refusal names every refused part, and a
// later accepted choice is the last word.
void TestMainWindow::refusedSettingNamed() {
  QFETCH(int, dataBits);
  QFETCH(int, stopBits);
  QFETCH(int, flow);
  QFETCH(QString, named);
  FarEnd pty;
  QVERIFY(usePty(pty));
  TSerialPort& port = *Form1->SerialPort1;
  qsizetype boxes = 0;  // none: refusals are told on the lines, not in boxes
  // Goes through the dialog as the operator would and sums up the boxes seen. Data bits are found
  // by their text, such as "7 Bit", and stop bits by their index. Of the flow codes only DSR/DTR
  // and none are told apart, so a row with another code needs more here.
  const auto choose = [&](int data, int stop, int flowCode) {
    ModalCloser dialogs([&](QDialog* dialog) {
      const auto list = [&](const char* name) { return dialog->findChild<QComboBox*>(name); };
      list("CBData")->setCurrentIndex(list("CBData")->findText(QString::number(data) + " Bit"));
      list("CBStop")->setCurrentIndex(stop);
      list("CBFlow")->setCurrentIndex(flowCode == serial::Flow::kDsrDtr.Bits() ? 3 : 0);
      dialog->accept();
    });
    QTest::mouseClick(Form1->BasicSettingsBtn, Qt::LeftButton);
    boxes += dialogs.boxes.size();
  };
  choose(dataBits, stopBits, flow);
  // The port keeps what was asked for even though the line refused it, while the status further
  // down still shows the 9600 8N1 that the line works with.
  QCOMPARE(port.DataBits(), uint8_t(dataBits));
  QCOMPARE(int(port.StopBits()), stopBits);
  QCOMPARE(port.FlowControl().Bits(), flow);
  const QString last = FromCp1250(Line(LineCount() - 1).toStdString());
  QVERIFY2(last.endsWith(" : " + named + "; linia zostaje przy poprzednich"), qPrintable(last));
  QCOMPARE(Form1->PortStatus->toolTip(), "Port " + pty.path() + "   9600 8N1   otwarty   |   " +
                                             named + "; linia zostaje przy poprzednich");

  // Taken again: said so, and the refusal is gone from the status line.
  choose(8, 0, serial::Flow::kNone.Bits());
  // section() drops all up to the first " : ", which is the mark with the date and time.
  QCOMPARE(FromCp1250(Line(LineCount() - 1).toStdString()).section(" : ", 1),
           QStringLiteral("ustawienia przyjęte, linia pracuje z 9600 8N1"));
  QCOMPARE(Form1->PortStatus->toolTip(), "Port " + pty.path() + "   9600 8N1   otwarty");

  // Refused at the open, before the line took anything: the asked-for settings, marked.
  port.SetActive(false);
  // On a closed port these are only stored; the refusal comes with the open, which succeeds all
  // the same.
  port.SetDataBits(uint8_t(dataBits));
  port.SetStopBits(serial::StopBits(stopBits));
  port.SetFlowControl(serial::Flow(flow));
  port.SetActive(true);
  QVERIFY(port.Active());
  // Builds the expected words from the row: 5 data bits with stop code 1 would read "9600 5N1.5
  // (odrzucone)".
  const QString asked = "9600 " + QString::number(dataBits) + "N" + (stopBits == 1 ? "1.5" : "1") +
                        (flow == serial::Flow::kDsrDtr.Bits() ? " DSR/DTR" : "") + " (odrzucone)";
  // The open writes two lines here, the opening and then the refusal, so the opening is the last
  // but one.
  QCOMPARE(FromCp1250(Line(LineCount() - 2).toStdString()).section(" : ", 1),
           "otwarty " + pty.path() + " " + asked);
  QVERIFY2(Form1->PortStatus->toolTip().startsWith("Port " + pty.path() + "   " + asked +
                                                   "   otwarty   |   " + named),
           qPrintable(Form1->PortStatus->toolTip()));
  QCOMPARE(boxes, 0);
}

void TestMainWindow::settingsDialog() {
  // A closed port whose name no list holds keeps its name through the dialog.
  Form1->SerialPort1->SetCommPort("/dev/no-such-port");
  // Text put in beforehand shows that the dialog empties the memo each time it opens. It is read
  // from the callback, while the dialog is up.
  SerialBasicDLG->Memo1->setPlainText(QStringLiteral("left over"));
  QString memoSeen = QStringLiteral("not shown");
  {
    ModalCloser closer([&](QDialog* dialog) {
      memoSeen = SerialBasicDLG->Memo1->toPlainText();
      dialog->reject();
    });
    QTest::mouseClick(Form1->BasicSettingsBtn, Qt::LeftButton);
  }
  QCOMPARE(memoSeen, QString());
  QCOMPARE(QString::fromStdString(Form1->SerialPort1->CommPort()),
           QStringLiteral("/dev/no-such-port"));
  {
    // Accepting is the harder case: the dialog writes the port's name back, and one that is in no
    // list must not be replaced by a listed one.
    ModalCloser closer([](QDialog* dialog) { dialog->accept(); });
    QTest::mouseClick(Form1->BasicSettingsBtn, Qt::LeftButton);
  }
  QCOMPARE(QString::fromStdString(Form1->SerialPort1->CommPort()),
           QStringLiteral("/dev/no-such-port"));
}

void TestMainWindow::settingsSurviveARun() {
  FarEnd pty;
  QVERIFY(usePty(pty));
  // Saved by a link's name where there is one: a bare pty number is not opened at the next start.
  QTemporaryDir links;
  QString line = pty.path();
  if (support::qt::kLinesLinkable) {
    line = links.path() + "/line";
    QVERIFY(QFile::link(pty.path(), line));
  }
  // The port is open while its name changes, and it must be open under the new name right after.
  Form1->SerialPort1->SetCommPort(line.toStdString());
  QVERIFY(Form1->SerialPort1->Active());
  // The exit closes the port before it saves, so the stored state is closed.
  delete Form1;
  Form1 = nullptr;
  {
    // A new QSettings object reads what the destroyed window left behind, in a block of its own so
    // that it is gone before the next window loads the same settings.
    QSettings saved(QSettings::NativeFormat, QSettings::UserScope, "Tovik", "Tovik");
    QCOMPARE(saved.value("Active").toString(), QStringLiteral("0"));
    QCOMPARE(saved.value("CommPort").toString(), line);
  }
  // The next start loads the port before it opens it.
  Form1 = new TForm1(Parts());
  QCOMPARE(QString::fromStdString(Form1->SerialPort1->CommPort()), line);
  // Open although "0" was stored: the start opens the saved port whatever its stored state.
  QVERIFY(Form1->SerialPort1->Active());
  SkipEarlierLines();
  pty.write(QByteArray("\x01", 1));
  QTRY_VERIFY_WITH_TIMEOUT(LineCount() == 2, 10000);
  QVERIFY(Line(0).startsWith("    Odebrane  "));
}

// A pty has no modem lines: the lamps are unknown, a switch is refused and told, and a break
// holds for its time; a line the flow control drives has its switch off.
// The row as the port's looks hand it the status lines: levels, a ring's pulse, the changes
// told in port lines and a burst summed, all unknown again once the port has closed.
void TestMainWindow::lampsShowAKnownModemStatus() {
  ControlLinesPanel* row = Form1->ControlLines;
  auto lamps = [row] {
    return QStringList{row->CtsLamp->text(), row->DsrLamp->text(), row->DcdLamp->text(),
                       row->RiLamp->text()};
  };
  // Makes a modem status by hand, so no real line is needed. Both arrays are in the order of the
  // lamps: CTS, DSR, DCD, RI. The levels and the number of changes are given apart from each
  // other.
  auto look = [row](std::array<bool, 4> on, std::array<uint32_t, 4> changes) {
    serial::PortEvent e;
    e.kind = serial::PortEvent::kModemChanged;
    e.modem.known = true;
    e.modem.on = on;
    e.modem.changes = changes;
    row->PortEvent(e);
  };
  // RI is off but changed twice, so its lamp is lit for the pulse while the port line says that it
  // is now off. DCD is on without a change and gets no line.
  look({true, false, true, false}, {1, 0, 0, 2});
  QCOMPARE(lamps(), (QStringList{"● CTS", "○ DSR", "● DCD", "● RI"}));
  QVERIFY(row->CtsLamp->toolTip().endsWith(QStringLiteral("włączony")));
  QCOMPARE(PortLineTexts(),
           (QStringList{"CTS włączony", "RI zmienił się 2 razy, teraz wyłączony"}));
  SkipEarlierLines();
  // CTS chatters right after: summed, not a line for each change.
  look({false, false, true, false}, {1, 0, 0, 0});
  look({true, false, true, false}, {1, 0, 0, 0});
  look({false, false, true, false}, {1, 0, 0, 0});
  QCOMPARE(row->CtsLamp->text(), QStringLiteral("● CTS"));  // the pulse of its last change
  // Three changes told, the last level last (a stall of the test past the interval lets the
  // first go out alone).
  auto told = [] {
    int changes = 0;
    static const QRegularExpression summed(QStringLiteral("^CTS zmienił się (\\d+) razy, teraz "));
    for (const QString& line : PortLineTexts()) {
      const QRegularExpressionMatch m = summed.match(line);
      changes += m.hasMatch() ? m.captured(1).toInt() : 1;
    }
    return changes;
  };
  QTRY_COMPARE(told(), 3);
  QVERIFY(PortLineTexts().size() <= 2);
  QVERIFY(PortLineTexts().last().endsWith(QStringLiteral("wyłączony")));
  // The pulses go out.
  QTRY_COMPARE(lamps(), (QStringList{"○ CTS", "○ DSR", "● DCD", "○ RI"}));
  serial::PortEvent closed;
  closed.kind = serial::PortEvent::kClosed;
  row->PortEvent(closed);
  QCOMPARE(lamps(), (QStringList{"CTS ?", "DSR ?", "DCD ?", "RI ?"}));
}

// A length out of range or not a whole number stays as typed, says why, and holds no break.
void TestMainWindow::breakLengthRefusedAsTyped_data() {
  QTest::addColumn<QString>("typed");
  QTest::addColumn<bool>("good");
  QTest::newRow("past 10 s") << "20000" << false;
  QTest::newRow("far past") << "9999999" << false;
  QTest::newRow("a fraction") << "1,5" << false;
  QTest::newRow("below 10 ms") << "5" << false;
  QTest::newRow("empty") << "" << false;
  QTest::newRow("shortest") << "10" << true;
  QTest::newRow("longest") << "10000" << true;
}

// The text is put in by keys, as the operator would, so whatever the field does to typed text
// takes part. The bad value must stay readable as typed and only lock the button.
void TestMainWindow::breakLengthRefusedAsTyped() {
  QFETCH(QString, typed);
  QFETCH(bool, good);
  FarEnd pty;
  QVERIFY(usePty(pty));
  ControlLinesPanel* row = Form1->ControlLines;
  // Kept because a refused length replaces the tooltip with the reason, and the designed one has
  // to come back when the value is good again.
  const QString designedTip = row->BreakLength->toolTip();
  row->BreakLength->setFocus();
  row->BreakLength->selectAll();
  QTest::keyClick(row->BreakLength, Qt::Key_Delete);
  QTest::keyClicks(row->BreakLength, typed);
  Form1->Edit1->setFocus();  // leaving the field changes nothing in it
  QCOMPARE(row->BreakLength->text(), typed);
  QCOMPARE(row->BreakBtn->isEnabled(), good);
  if (good) {
    QCOMPARE(row->BreakLength->toolTip(), designedTip);
    return;
  }
  QVERIFY2(row->BreakLength->toolTip().contains(QStringLiteral("od 10 do 10000")),
           qPrintable(row->BreakLength->toolTip()));
  QVERIFY(!row->BreakLength->styleSheet().isEmpty());
  // The button is disabled, so the click must do nothing: no break is held and no port line is
  // written.
  QTest::mouseClick(row->BreakBtn, Qt::LeftButton);
  QVERIFY(!Form1->SerialPort1->BREAKState());
  QVERIFY(PortLineTexts().isEmpty());
  // Put right, it is good again.
  row->BreakLength->setText(QStringLiteral("250"));
  QVERIFY(row->BreakBtn->isEnabled());
  QCOMPARE(row->BreakLength->toolTip(), designedTip);
  QVERIFY(row->BreakLength->styleSheet().isEmpty());
}

void TestMainWindow::controlLinesOnAPty() {
  FarEnd pty;
  QVERIFY(usePty(pty));
  TSerialPort& port = *Form1->SerialPort1;
  ControlLinesPanel* row = Form1->ControlLines;
  // A pty reports no modem status, so all four lamps stand at "?" and not at off.
  for (QLabel* lamp : {row->CtsLamp, row->DsrLamp, row->DcdLamp, row->RiLamp}) {
    QVERIFY2(lamp->text().endsWith(QStringLiteral(" ?")), qPrintable(lamp->text()));
    QVERIFY(lamp->toolTip().contains(QStringLiteral("nieznany")));
  }
  QVERIFY(row->DtrSwitch->isChecked());
  QVERIFY(row->RtsSwitch->isChecked());

  // The line refuses the switch, but the port keeps the request and the switch stays as set. Two
  // lines tell it apart: what the operator did, then that this port has no such line. RTS is not
  // touched.
  QTest::mouseClick(row->DtrSwitch, Qt::LeftButton);
  QVERIFY(!port.DTRState());  // the request is kept
  QVERIFY(!row->DtrSwitch->isChecked());
  QVERIFY(port.RTSState());
  QCOMPARE(PortLineTexts(),
           (QStringList{"DTR wyłączony przez operatora",
                        "DTR: " + pty.path() + " nie ma tej linii sterującej; stan zapamiętany"}));
  QVERIFY(Form1->PortStatus->text().endsWith(QStringLiteral("DTR: brak tej linii sterującej")));
  SkipEarlierLines();

  // A pty carries no break: told as a missing control line is, never as done.
  if (cases::kLineRefusesBreak) {
    row->BreakLength->setText(QStringLiteral("100"));
    QTest::mouseClick(row->BreakBtn, Qt::LeftButton);
    QVERIFY(!port.BREAKState());
    // No break was started, so there is no time to wait for and the button can be pressed again at
    // once.
    QVERIFY(row->BreakBtn->isEnabled());
    QCOMPARE(PortLineTexts(), (QStringList{"przerwanie (break): " + pty.path() +
                                           " nie przenosi przerwania; nic nie wysłano"}));
    QVERIFY(Form1->PortStatus->text().endsWith(
        QStringLiteral("przerwanie (break): brak na tej linii")));
  }

  // With RTS/CTS the flow control drives RTS, so the operator's switch for it is locked and says
  // why. DTR is not part of it and stays free. Refresh() brings the row into step with the setting
  // made here on the port.
  port.SetFlowControl(serial::Flow::kRtsCts);
  row->Refresh();
  QVERIFY(!row->RtsSwitch->isEnabled());
  QVERIFY(row->RtsSwitch->toolTip().contains(QStringLiteral("RTS/CTS")));
  QVERIFY(row->DtrSwitch->isEnabled());
}

TOVIK_TEST_MAIN(TestMainWindow)

#include "tst_mainwindow.moc"
