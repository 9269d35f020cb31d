#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QPointer>
#include <QScrollBar>
#include <QStringDecoder>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <memory>
#include <string>

#include "monitor/Headers.h"
#include "monitor/HexDump.h"
#include "monitor/Terminal.h"

namespace {

std::string_view Bytes(const QByteArray& data) {
  return std::string_view(data.constData(), static_cast<std::size_t>(data.size()));
}

// What the memo is expected to show for the lines now in the list.
QString ExpectedText(const TerminalLines& lines) {
  QByteArray all;
  for (std::size_t i = 0; i < lines.Count(); ++i) {
    if (i > 0) all += '\n';
    all += QByteArray(lines.Line(i).data(), static_cast<qsizetype>(lines.Line(i).size()));
  }
  QString text = QStringDecoder("windows-1250")(all);
  return text.replace(QChar(127), QChar(0x25A1));
}

void AppendReceived(TerminalLines& lines, const QByteArray& data) {
  lines.Add(ReceivedHeader(LocalNow()));
  HexDump(Bytes(data), lines);
}

}  // namespace

class TestTerminalWindow : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();
  void designedWindow();
  void memoFollowsWindowSize();
  void showsRecordsDecoded();
  void viewFollowsNewestLine();
  void typingChangesNothing();
  void copyGivesTheLines();
  void closingOnlyHides();
  void wrapMatchesCount_data();
  void wrapMatchesCount();

 private:
  std::unique_ptr<TFterminal> window_;
};

void TestTerminalWindow::init() {
  window_ = std::make_unique<TFterminal>();
  Fterminal = window_.get();
}

void TestTerminalWindow::cleanup() {
  Fterminal = nullptr;
  window_.reset();
}

void TestTerminalWindow::designedWindow() {
  TFterminal& w = *window_;
  QVERIFY(w.isHidden());
  QCOMPARE(w.windowTitle(), QString("Terminal"));
  QVERIFY(w.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  QVERIFY(w.isWindow());
  QCOMPARE(w.size(), QSize(636, 143));
  QCOMPARE(w.pos(), QPoint(111, 385));
  QVERIFY(w.Terminal->isReadOnly());
  QCOMPARE(w.Terminal->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  QCOMPARE(w.Terminal->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  const QFontInfo font(w.Terminal->font());
  QVERIFY(font.fixedPitch());
  QCOMPARE(font.pixelSize(), 13);
  QCOMPARE(w.Terminal->palette().color(QPalette::Base),
           w.Terminal->palette().color(QPalette::Midlight));
  QCOMPARE(w.Terminal->palette().color(QPalette::Inactive, QPalette::Highlight),
           w.Terminal->palette().color(QPalette::Active, QPalette::Highlight));

  // Hidden at the designed size, every record line already fits on one display line, and the
  // width the list counts with is the one the shown view really has.
  const int hiddenWidth = w.Terminal->Lines().WidthInChars();
  QVERIFY2(hiddenWidth >= 67, qPrintable(QString::number(hiddenWidth)));
  QCOMPARE(hiddenWidth, TerminalLines::kDesignedWidthInChars);
  w.show();
  QVERIFY(QTest::qWaitForWindowExposed(&w));
  QCOMPARE(w.Terminal->Lines().WidthInChars(), hiddenWidth);
}

void TestTerminalWindow::memoFollowsWindowSize() {
  TFterminal& w = *window_;
  w.show();
  QVERIFY(QTest::qWaitForWindowExposed(&w));
  QCOMPARE(w.Terminal->geometry(), w.rect());
  const int before = w.Terminal->Lines().WidthInChars();
  w.resize(330, 400);
  QTRY_COMPARE(w.Terminal->geometry(), QRect(0, 0, 330, 400));
  QVERIFY(w.Terminal->Lines().WidthInChars() < before / 2 + 1);
}

void TestTerminalWindow::showsRecordsDecoded() {
  TFterminal& w = *window_;
  w.show();
  QVERIFY(QTest::qWaitForWindowExposed(&w));
  TerminalLines& lines = w.Terminal->Lines();
  lines.Add(SentHeader(1, LocalNow()));
  HexDump(Bytes(QByteArray::fromHex("023030303030303132333403")), lines);
  AppendReceived(lines, QByteArray::fromHex("00417f8aff"));

  QTRY_COMPARE(w.Terminal->toPlainText(), ExpectedText(lines));
  const QStringList shown = w.Terminal->toPlainText().split('\n');
  QCOMPARE(shown.size(), 4);
  QCOMPARE(shown[1].mid(48), QString(" : \u25A10000001234\u25A1    "));
  // Code page 1250: 8A is S with caron, FF is dot above.
  QCOMPARE(shown[3].mid(48), QString(" : \u25A1A\u25A1\u0160\u02D9           "));
  QVERIFY(!w.Terminal->toPlainText().contains(QChar(127)));
}

void TestTerminalWindow::viewFollowsNewestLine() {
  TFterminal& w = *window_;
  w.show();
  QVERIFY(QTest::qWaitForWindowExposed(&w));
  TerminalLines& lines = w.Terminal->Lines();
  for (int i = 0; i < 20; ++i) AppendReceived(lines, QByteArray(40, char('a' + i)));
  QTRY_COMPARE(w.Terminal->toPlainText(), ExpectedText(lines));
  QScrollBar* bar = w.Terminal->verticalScrollBar();
  QVERIFY(bar->maximum() > 0);
  QCOMPARE(bar->value(), bar->maximum());
  QVERIFY(w.Terminal->textCursor().atEnd());

  // The operator scrolls up and selects; the next append takes the view back to the end.
  bar->setValue(0);
  w.Terminal->selectAll();
  AppendReceived(lines, "z");
  QTRY_COMPARE(w.Terminal->toPlainText(), ExpectedText(lines));
  QCOMPARE(bar->value(), bar->maximum());
  QVERIFY(!w.Terminal->textCursor().hasSelection());
}

void TestTerminalWindow::typingChangesNothing() {
  TFterminal& w = *window_;
  w.show();
  QVERIFY(QTest::qWaitForWindowExposed(&w));
  TerminalLines& lines = w.Terminal->Lines();
  AppendReceived(lines, "abc");
  QTRY_COMPARE(w.Terminal->toPlainText(), ExpectedText(lines));
  const QString before = w.Terminal->toPlainText();
  const auto revision = lines.Revision();

  w.Terminal->setFocus();
  QTest::keyClicks(w.Terminal, "xyz");
  QTest::keyClick(w.Terminal, Qt::Key_Backspace);
  QTest::keyClick(w.Terminal, Qt::Key_Return);
  QTest::keyClick(w.Terminal, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(w.Terminal, Qt::Key_Delete);
  QTest::keyClick(w.Terminal, Qt::Key_X, Qt::ControlModifier);
  QTest::keyClick(w.Terminal, Qt::Key_V, Qt::ControlModifier);
  QCOMPARE(w.Terminal->toPlainText(), before);
  QCOMPARE(lines.Revision(), revision);
  QVERIFY(w.Terminal->textCursor().hasSelection());  // Ctrl+A still selects for copying
}

void TestTerminalWindow::copyGivesTheLines() {
  TFterminal& w = *window_;
  w.show();
  QVERIFY(QTest::qWaitForWindowExposed(&w));
  TerminalLines& lines = w.Terminal->Lines();
  lines.Add(ReceivedHeader(LocalNow()));
  HexDump(Bytes(QByteArray::fromHex("01418a")), lines);
  QTRY_COMPARE(w.Terminal->toPlainText(), ExpectedText(lines));

  w.Terminal->selectAll();
  w.Terminal->copy();
  const QString copied = QApplication::clipboard()->text();
  QByteArray expected = QByteArray(lines.Text().data(), qsizetype(lines.Text().size()));
  expected.chop(1);
  // Spaces as spaces and control bytes as 127, as the lines hold them.
  QCOMPARE(copied, QStringDecoder("windows-1250")(expected).operator QString());
}

void TestTerminalWindow::closingOnlyHides() {
  QPointer<TFterminal> w = window_.get();
  w->show();
  QVERIFY(QTest::qWaitForWindowExposed(w));
  TerminalLines& lines = w->Terminal->Lines();
  AppendReceived(lines, "before");
  QVERIFY(w->close());
  QVERIFY(w);
  QVERIFY(w->isHidden());

  // Records keep coming while hidden, the 300-line rule included.
  for (int i = 0; i < 120; ++i) AppendReceived(lines, QByteArray(20, 'h'));
  QVERIFY(lines.Count() < 120);
  QVERIFY(lines.Count() > 0);
  w->show();
  QVERIFY(QTest::qWaitForWindowExposed(w));
  QCOMPARE(w->Terminal->toPlainText(), ExpectedText(lines));
}

void TestTerminalWindow::wrapMatchesCount_data() {
  QTest::addColumn<int>("windowWidth");
  QTest::newRow("designed") << 636;
  QTest::newRow("narrower than a dump line") << 500;
  QTest::newRow("half") << 318;
  QTest::newRow("narrow") << 150;
  QTest::newRow("a few characters") << 70;
  // Widths where the last character only just fits.
  QTest::newRow("tight 79") << 79;
  QTest::newRow("tight 118") << 118;
  QTest::newRow("tight 547") << 547;
}

// The 300-line rule counts display lines without laying text out; the view must wrap exactly so.
void TestTerminalWindow::wrapMatchesCount() {
  QFETCH(int, windowWidth);
  TFterminal& w = *window_;
  w.resize(windowWidth, 300);
  w.show();
  QVERIFY(QTest::qWaitForWindowExposed(&w));
  TerminalLines& lines = w.Terminal->Lines();
  // Short groups end in long runs of spaces, where a text layout likes to break differently.
  for (int n : {1, 15, 16, 17, 3, 40}) {
    AppendReceived(lines, QByteArray(n, '\x05'));
  }
  lines.Add(SentHeader(123456, LocalNow()));
  lines.Add(std::string(200, ' '));
  lines.Add("");
  QTRY_COMPARE(w.Terminal->toPlainText(), ExpectedText(lines));

  const int width = lines.WidthInChars();
  QTextBlock block = w.Terminal->document()->firstBlock();
  for (std::size_t i = 0; i < lines.Count(); ++i, block = block.next()) {
    QVERIFY(block.isValid());
    // The view lays out only what it shows; this lays out the rest.
    w.Terminal->document()->documentLayout()->blockBoundingRect(block);
    QCOMPARE(std::size_t(block.layout()->lineCount()),
             TerminalLines::DisplayLinesOf(lines.Line(i).size(), width));
  }
}

QTEST_MAIN(TestTerminalWindow)
#include "tst_terminal_window.moc"
