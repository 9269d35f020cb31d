#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QMap>
#include <QMenu>
#include <QPointer>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QtMath>
#include <memory>
#include <string>

#include "common/QtText.h"
#include "monitor/Headers.h"
#include "monitor/HexDump.h"
#include "monitor/Terminal.h"
#include "tests/support/qt/TestMain.h"
#include "tests/support/qt/Waits.h"

namespace {

std::string_view Bytes(const QByteArray& data) {
  return std::string_view(data.constData(), static_cast<std::size_t>(data.size()));
}

// The program's own conversion: Qt for Windows has no code page 1250 decoder of its own.
QString Decoded(std::string_view bytes) {
  return FromCp1250(bytes);
}

// What the memo is expected to draw for the lines now in the list, row by row: every byte one
// cell, 127 and other bytes with nothing to draw as a box, the soft hyphen as a hyphen and the
// no-break space as a space.
QStringList ExpectedRows(const TerminalLines& lines) {
  QStringList rows;
  const int width = lines.WidthInChars();
  for (std::size_t i = 0; i < lines.Count(); ++i) {
    QString text = Decoded(lines.Line(i));
    for (QChar& c : text) {
      if (c == QChar(0xAD))
        c = '-';
      else if (c == QChar(0xA0))
        c = ' ';
      else if (!c.isPrint() || c == QChar::ReplacementCharacter)
        c = QChar(0x25A1);
    }
    rows += text.left(width);
    for (qsizetype from = width; from < text.size(); from += width) rows += text.mid(from, width);
  }
  return rows;
}

QStringList ShownRows(const TerminalView& view) {
  QStringList rows;
  for (std::size_t r = 0; r < view.Rows(); ++r) rows += view.RowText(r);
  return rows;
}

// The pixels of one display row as drawn.
QImage RowImage(TerminalView& view, std::size_t row) {
  const QImage shot = view.viewport()->grab().toImage();
  const QRect cell = view.CellRect(row, 0);
  return shot.copy(0, cell.top(), shot.width(), cell.height());
}

QImage CellImage(TerminalView& view, std::size_t row, std::size_t column) {
  return view.viewport()->grab().toImage().copy(view.CellRect(row, column));
}

bool Blank(const QImage& image) {
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixel(x, y) != image.pixel(0, 0)) return false;
  return true;
}

// The middle of a cell, where a click lands before the character (left half) or after it.
QPoint LeftOf(const TerminalView& view, std::size_t row, std::size_t column) {
  const QRect cell = view.CellRect(row, column);
  return QPoint(cell.left() + 1, cell.center().y());
}

// What the view was to draw of its own accord, it has drawn: a refresh is never armed further
// off than a flood's interval.
bool PastAnyRefresh() {
  return support::qt::PastTimersDueWithin(500);
}

void AppendReceived(TerminalLines& lines, const QByteArray& data) {
  lines.Add(ReceivedHeader(LocalNow()));
  HexDump(Bytes(data), lines);
}

// Asks the memo for its menu and picks the item of the menu it opens named text, with the keyboard;
// each item's text and mark as the menu showed them.
QMap<QString, bool> PickFromMenu(TerminalView& view, const QString& text) {
  QMap<QString, bool> shown;
  QTimer look;
  QObject::connect(&look, &QTimer::timeout, [&] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu || !menu->isVisible()) return;
    look.stop();
    QAction* picked = nullptr;
    for (QAction* action : menu->actions()) {
      if (action->isSeparator()) continue;
      shown[action->text()] = action->isChecked();
      if (action->text() == text) picked = action;
    }
    if (!picked) {
      menu->close();
      return;
    }
    menu->setActiveAction(picked);
    QTest::keyClick(menu, Qt::Key_Return);
  });
  look.start(5);
  // As a right click asks for it; the menu runs its own loop, so by now it has come and gone.
  const QPoint at = view.viewport()->rect().center();
  QContextMenuEvent ask(QContextMenuEvent::Mouse, at, view.viewport()->mapToGlobal(at));
  QApplication::sendEvent(view.viewport(), &ask);
  look.stop();
  return shown;
}

QByteArray ReadAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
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
  void everyByteTakesOneCell();
  void everyLetterFitsItsCell();
  void viewFollowsNewestLine();
  void scrolledUpStaysPut();
  void typingChangesNothing();
  void copyGivesTheLines();
  void copyGivesEveryByteBack();
  void mouseSelection();
  void keyboardSelection();
  void selectionSurvivesRefreshes();
  void selectionIsDrawn();
  void refreshesOnlyOnChange();
  void scrolledPixelsMatchFullPaint();
  void closingOnlyHides();
  void menuKeepsTheSessionsFiles();
  void wrapMatchesCount_data();
  void wrapMatchesCount();

 private:
  // Shows the window and waits until it is drawn.
  TerminalView& Shown();
  // Shown, with more records than fit, drawn and counted by the scroll bar.
  bool ShowWithRecords();
  std::unique_ptr<TFterminal> window_;
};

void TestTerminalWindow::init() {
  window_ = std::make_unique<TFterminal>();
}

void TestTerminalWindow::cleanup() {
  window_.reset();
}

TerminalView& TestTerminalWindow::Shown() {
  window_->show();
  if (!QTest::qWaitForWindowExposed(window_.get())) qFatal("the terminal was not shown");
  return *window_->Terminal;
}

bool TestTerminalWindow::ShowWithRecords() {
  TerminalView& view = Shown();
  TerminalLines& lines = view.Lines();
  for (int i = 0; i < 20; ++i) AppendReceived(lines, QByteArray(40, char('a' + i)));
  // The bar may lag the lines by a moment while the view follows them.
  return QTest::qWaitFor([&] {
    return ShownRows(view) == ExpectedRows(lines) &&
           view.verticalScrollBar()->maximum() == int(view.Rows() - view.VisibleRows());
  });
}

void TestTerminalWindow::designedWindow() {
  TFterminal& w = *window_;
  QVERIFY(w.isHidden());
  QCOMPARE(w.windowTitle(), QString("Terminal"));
  QVERIFY(w.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  QVERIFY(w.isWindow());
  QCOMPARE(w.size(), QSize(636, 143));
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
  // The designed width is Courier New's, 7.8 pixels a character; where the system rounds each
  // advance to whole pixels (Windows' GDI: 8) as many fewer fit.
  const qreal pitch = QFontMetricsF(w.Terminal->font()).horizontalAdvance(QLatin1Char('0'));
  QCOMPARE(hiddenWidth, qRound(TerminalLines::kDesignedWidthInChars * 7.8 / pitch));
  Shown();
  QCOMPARE(w.Terminal->Lines().WidthInChars(), hiddenWidth);
}

void TestTerminalWindow::memoFollowsWindowSize() {
  TFterminal& w = *window_;
  Shown();
  QCOMPARE(w.Terminal->geometry(), w.rect());
  const int before = w.Terminal->Lines().WidthInChars();
  w.resize(330, 400);
  QTRY_COMPARE(w.Terminal->geometry(), QRect(0, 0, 330, 400));
  QVERIFY(w.Terminal->Lines().WidthInChars() < before / 2 + 1);
  // As many whole rows as the font's line spacing fits: the stand-in of a missing Courier New
  // (under Wine) is taller than Liberation Mono.
  const int rowHeight = qCeil(QFontMetricsF(w.Terminal->font()).lineSpacing());
  QCOMPARE(int(w.Terminal->VisibleRows()), w.Terminal->viewport()->height() / rowHeight);
  QVERIFY(w.Terminal->VisibleRows() > 15);
}

void TestTerminalWindow::showsRecordsDecoded() {
  TerminalView& view = Shown();
  TerminalLines& lines = view.Lines();
  lines.Add(SentHeader(1, LocalNow()));
  HexDump(Bytes(QByteArray::fromHex("023030303030303132333403")), lines);
  AppendReceived(lines, QByteArray::fromHex("00417f8aff"));

  QTRY_COMPARE(ShownRows(view), ExpectedRows(lines));
  const QStringList shown = ShownRows(view);
  QCOMPARE(shown.size(), 4);
  QCOMPARE(shown[1].mid(48), QString(" : \u25A10000001234\u25A1    "));
  // Code page 1250: 8A is S with caron, FF is dot above.
  QCOMPARE(shown[3].mid(48), QString(" : \u25A1A\u25A1\u0160\u02D9           "));
  // The box is drawn, not left empty.
  QVERIFY(!Blank(CellImage(view, 3, 51)));
  QVERIFY(CellImage(view, 3, 51) != CellImage(view, 3, 52));
}

// Each byte has its own cell: a soft hyphen does not pull the rest of the row left.
void TestTerminalWindow::everyByteTakesOneCell() {
  TerminalView& view = Shown();
  TerminalLines& lines = view.Lines();
  lines.Add(
      "A\xAD"
      "B\x7F"
      "C");
  lines.Add(
      "A-B\x7F"
      "C");
  lines.Add("A-BxC");
  lines.Add(
      "A\xA0"
      "B C");
  lines.Add("A B C");
  QTRY_COMPARE(ShownRows(view), ExpectedRows(lines));
  view.clearFocus();  // no caret in the pictures
  QCOMPARE(RowImage(view, 0), RowImage(view, 1));
  QVERIFY(RowImage(view, 1) != RowImage(view, 2));
  QCOMPARE(RowImage(view, 3), RowImage(view, 4));
  QVERIFY(!Blank(CellImage(view, 0, 1)));
  QVERIFY(!Blank(CellImage(view, 0, 4)));
  QVERIFY(Blank(CellImage(view, 0, 6)));
}

// A proportional stand-in for a missing Courier New cuts its wide letters at the cell's edge.
void TestTerminalWindow::everyLetterFitsItsCell() {
  const TerminalView& view = *window_->Terminal;
  QVERIFY(QFontInfo(view.font()).fixedPitch());
  const QFontMetricsF metrics(view.font());
  const qreal pitch = metrics.horizontalAdvance(QLatin1Char('0'));
  for (const QChar c : FromCp1250("WMmwBD@%\xA3\xB9"))
    QCOMPARE(metrics.horizontalAdvance(c), pitch);
}

void TestTerminalWindow::viewFollowsNewestLine() {
  QVERIFY(ShowWithRecords());
  TerminalView& view = *window_->Terminal;
  TerminalLines& lines = view.Lines();
  QScrollBar* bar = view.verticalScrollBar();
  QCOMPARE(bar->value(), bar->maximum());
  QCOMPARE(view.TopRow() + view.VisibleRows(), view.Rows());
  QCOMPARE(view.RowText(view.Rows() - 1), ExpectedRows(lines).last());

  AppendReceived(lines, "z");
  QTRY_COMPARE(ShownRows(view), ExpectedRows(lines));
  QCOMPARE(view.TopRow() + view.VisibleRows(), view.Rows());
}

// Scrolled up, the view stays on its lines as records come, until the operator scrolls back to
// the bottom; emptying the list takes it back to the newest lines.
void TestTerminalWindow::scrolledUpStaysPut() {
  QVERIFY(ShowWithRecords());
  TerminalView& view = *window_->Terminal;
  TerminalLines& lines = view.Lines();
  QScrollBar* bar = view.verticalScrollBar();
  bar->setValue(5);
  const QString top = view.RowText(5);
  QCOMPARE(view.TopRow(), std::size_t(5));

  for (int i = 0; i < 10; ++i) AppendReceived(lines, "y");
  QTRY_COMPARE(ShownRows(view), ExpectedRows(lines));
  QCOMPARE(view.TopRow(), std::size_t(5));
  QCOMPARE(bar->value(), 5);
  QCOMPARE(view.RowText(view.TopRow()), top);

  bar->setValue(bar->maximum());
  AppendReceived(lines, "x");
  QTRY_COMPARE(ShownRows(view), ExpectedRows(lines));
  QCOMPARE(view.TopRow() + view.VisibleRows(), view.Rows());

  bar->setValue(0);
  while (lines.Count() > 3) AppendReceived(lines, "w");
  QTRY_COMPARE(ShownRows(view), ExpectedRows(lines));
  for (int i = 0; i < 20; ++i) AppendReceived(lines, "v");
  QTRY_COMPARE(ShownRows(view), ExpectedRows(lines));
  QCOMPARE(view.TopRow() + view.VisibleRows(), view.Rows());
}

void TestTerminalWindow::typingChangesNothing() {
  TerminalView& view = Shown();
  TerminalLines& lines = view.Lines();
  AppendReceived(lines, "abc");
  QTRY_COMPARE(ShownRows(view), ExpectedRows(lines));
  const QStringList before = ShownRows(view);
  const auto revision = lines.Revision();

  view.setFocus();
  QTest::keyClicks(&view, "xyz");
  QTest::keyClick(&view, Qt::Key_Backspace);
  QTest::keyClick(&view, Qt::Key_Return);
  QTest::keyClick(&view, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(&view, Qt::Key_Delete);
  QTest::keyClick(&view, Qt::Key_X, Qt::ControlModifier);
  QTest::keyClick(&view, Qt::Key_V, Qt::ControlModifier);
  view.Refresh();
  QCOMPARE(ShownRows(view), before);
  QCOMPARE(lines.Revision(), revision);
  QVERIFY(view.HasSelection());  // Ctrl+A still selects for copying
}

void TestTerminalWindow::copyGivesTheLines() {
  TerminalView& view = Shown();
  TerminalLines& lines = view.Lines();
  lines.Add(ReceivedHeader(LocalNow()));
  HexDump(Bytes(QByteArray::fromHex("01418a")), lines);
  QTRY_COMPARE(ShownRows(view), ExpectedRows(lines));

  view.setFocus();
  QTest::keyClick(&view, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier);
  const QString copied = QApplication::clipboard()->text();
  QByteArray expected = QByteArray(lines.Text().data(), qsizetype(lines.Text().size()));
  expected.chop(1);
  // Spaces as spaces and control bytes as 127, as the lines hold them.
  QCOMPARE(copied, Decoded(Bytes(expected)));
}

// No byte changes on its way to the clipboard, and a wrapped line copies as one line.
void TestTerminalWindow::copyGivesEveryByteBack() {
  window_->resize(200, 300);
  TerminalView& view = Shown();
  TerminalLines& lines = view.Lines();
  std::string all;
  for (int b = 1; b < 256; ++b) all += char(b);
  lines.Add(all);
  lines.Add("\xA0\x20\xAD");
  QTRY_COMPARE(ShownRows(view), ExpectedRows(lines));
  QVERIFY(view.Rows() > 5);
  view.SelectAll();
  view.Copy();
  QCOMPARE(QApplication::clipboard()->text(), Decoded(all + "\n\xA0\x20\xAD"));
  QVERIFY(QApplication::clipboard()->text().contains(QChar(0xA0)));
}

void TestTerminalWindow::mouseSelection() {
  TerminalView& view = Shown();
  TerminalLines& lines = view.Lines();
  lines.Add("    Odebrane  10:00:00");
  lines.Add("first second third");
  QTRY_COMPARE(ShownRows(view), ExpectedRows(lines));
  QWidget* area = view.viewport();

  // Drag from the middle of one line into the next.
  QTest::mousePress(area, Qt::LeftButton, {}, LeftOf(view, 0, 6));
  QTest::mouseMove(area, LeftOf(view, 1, 3));
  QTest::mouseRelease(area, Qt::LeftButton, {}, LeftOf(view, 1, 3));
  QCOMPARE(view.SelectedText(), QString("ebrane  10:00:00\nfir"));

  // Shift+click moves the selection's far end.
  QTest::mouseClick(area, Qt::LeftButton, Qt::ShiftModifier, LeftOf(view, 1, 12));
  QCOMPARE(view.SelectedText(), QString("ebrane  10:00:00\nfirst second"));

  QTest::mouseDClick(area, Qt::LeftButton, {}, LeftOf(view, 1, 8));
  QCOMPARE(view.SelectedText(), QString("second"));

  // A plain click drops the selection.
  QTest::mouseClick(area, Qt::LeftButton, {}, LeftOf(view, 0, 2));
  QVERIFY(!view.HasSelection());
}

void TestTerminalWindow::keyboardSelection() {
  TerminalView& view = Shown();
  TerminalLines& lines = view.Lines();
  lines.Add("abcdef");
  lines.Add("ghijkl");
  QTRY_COMPARE(ShownRows(view), ExpectedRows(lines));
  QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, LeftOf(view, 0, 2));
  QVERIFY(view.hasFocus());
  QTest::keyClick(&view, Qt::Key_Right, Qt::ShiftModifier);
  QTest::keyClick(&view, Qt::Key_Right, Qt::ShiftModifier);
  QCOMPARE(view.SelectedText(), QString("cd"));
  QTest::keyClick(&view, Qt::Key_Down, Qt::ShiftModifier);
  QCOMPARE(view.SelectedText(), QString("cdef\nghij"));
  QTest::keyClick(&view, Qt::Key_End, Qt::ShiftModifier);
  QCOMPARE(view.SelectedText(), QString("cdef\nghijkl"));
  QTest::keyClick(&view, Qt::Key_Left);
  QVERIFY(!view.HasSelection());
  QTest::keyClick(&view, Qt::Key_Home, Qt::ShiftModifier);
  QCOMPARE(view.SelectedText(), QString("ghijk"));
}

// Records keep coming while the operator holds a selection: the selection stays on its
// characters and the view where it is, until the lines are deleted.
void TestTerminalWindow::selectionSurvivesRefreshes() {
  TerminalView& view = Shown();
  TerminalLines& lines = view.Lines();
  for (int i = 0; i < 4; ++i) AppendReceived(lines, QByteArray(20, char('a' + i)));
  QTRY_COMPARE(ShownRows(view), ExpectedRows(lines));
  const std::size_t top = view.TopRow();
  const std::size_t row = view.Rows() - 2;
  QTest::mousePress(view.viewport(), Qt::LeftButton, {}, LeftOf(view, row, 1));
  QTest::mouseMove(view.viewport(), LeftOf(view, row, 12));
  QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, LeftOf(view, row, 12));
  const QString selected = view.SelectedText();
  QCOMPARE(selected, QString("64 64 64 64"));
  const QImage drawn = RowImage(view, row);

  for (int i = 0; i < 30; ++i) AppendReceived(lines, QByteArray(20, char('k' + i % 8)));
  QTRY_COMPARE(ShownRows(view), ExpectedRows(lines));
  QVERIFY(view.HasSelection());
  QCOMPARE(view.SelectedText(), selected);
  QCOMPARE(view.TopRow(), top);
  QCOMPARE(RowImage(view, row), drawn);

  // Dropping the selection lets the view follow again.
  QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, LeftOf(view, row, 1));
  AppendReceived(lines, "z");
  QTRY_COMPARE(view.TopRow() + view.VisibleRows(), view.Rows());

  view.SelectAll();
  QVERIFY(view.HasSelection());
  while (lines.Count() > 2) AppendReceived(lines, QByteArray(20, 'n'));
  QTRY_COMPARE(ShownRows(view), ExpectedRows(lines));
  QVERIFY(!view.HasSelection());
  QCOMPARE(view.SelectedText(), QString());
}

void TestTerminalWindow::selectionIsDrawn() {
  TerminalView& view = Shown();
  TerminalLines& lines = view.Lines();
  lines.Add("abc abc");
  QTRY_COMPARE(ShownRows(view), ExpectedRows(lines));
  const QImage plain = CellImage(view, 0, 0);
  QCOMPARE(CellImage(view, 0, 4), plain);
  QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, LeftOf(view, 0, 5));
  QCOMPARE(view.SelectedText(), QString("abc"));
  QVERIFY(CellImage(view, 0, 4) != plain);
  QCOMPARE(CellImage(view, 0, 0), plain);
  const QColor highlight = view.palette().color(QPalette::Highlight);
  QCOMPARE(CellImage(view, 0, 5).pixelColor(0, 0), highlight);
  QVERIFY(CellImage(view, 0, 3).pixelColor(0, 0) != highlight);
}

// Drawing happens only on change: never while nothing changes or the window is hidden, and a
// burst of records is drawn at one refresh however many it holds. How often a flow is drawn
// each second is bench_terminal_refresh's figure.
void TestTerminalWindow::refreshesOnlyOnChange() {
  TerminalView& view = Shown();
  TerminalLines& lines = view.Lines();
  AppendReceived(lines, "a");
  QTRY_COMPARE(ShownRows(view), ExpectedRows(lines));
  QVERIFY(PastAnyRefresh());
  std::uint64_t paints = view.Paints();
  QVERIFY(PastAnyRefresh());
  QCOMPARE(view.Paints(), paints);

  // Records that come between two turns of the event loop.
  for (int i = 0; i < 300; ++i) AppendReceived(lines, "b");
  QTRY_COMPARE(ShownRows(view), ExpectedRows(lines));
  QVERIFY(PastAnyRefresh());
  QCOMPARE(view.Paints(), paints + 1);

  window_->hide();
  QVERIFY(PastAnyRefresh());
  paints = view.Paints();
  for (int i = 0; i < 50; ++i) {
    AppendReceived(lines, "c");
    QCoreApplication::processEvents();
  }
  QVERIFY(PastAnyRefresh());
  QCOMPARE(view.Paints(), paints);
  // Shown again, it draws what came meanwhile.
  Shown();
  QTRY_COMPARE(ShownRows(view), ExpectedRows(lines));
}

// Refreshes move what is already drawn and draw only new rows; the window must still show what
// a whole repaint draws, lines of several rows and the caret included.
void TestTerminalWindow::scrolledPixelsMatchFullPaint() {
  TerminalView& view = Shown();
  view.setFocus();
  TerminalLines& lines = view.Lines();
  // Records of many sizes, at uneven moments between refreshes.
  for (int i = 0; i < 100; ++i) {
    AppendReceived(lines, QByteArray(1 + (i * 37) % 90, char('A' + i % 26)));
    QTest::qWait(3 + i % 11);
  }
  QTRY_COMPARE(ShownRows(view), ExpectedRows(lines));
  QVERIFY(PastAnyRefresh());
  const QPoint at = view.viewport()->mapTo(window_.get(), QPoint(0, 0));
  const QImage onScreen = window_->screen()
                              ->grabWindow(window_->winId())
                              .toImage()
                              .copy(QRect(at, view.viewport()->size()))
                              .convertToFormat(QImage::Format_RGB32);
  const QImage repainted = view.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  QCOMPARE(onScreen.size(), repainted.size());
  QVERIFY(onScreen == repainted);
}

void TestTerminalWindow::closingOnlyHides() {
  QPointer<TFterminal> w = window_.get();
  TerminalView& view = Shown();
  TerminalLines& lines = view.Lines();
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
  QCOMPARE(ShownRows(view), ExpectedRows(lines));
}

// The memo's menu starts and stops the session's files: a new file proposed in the documents
// folder, the records and the received bytes written to the file chosen and beside it, both
// marked in the menu and the caption.
void TestTerminalWindow::menuKeepsTheSessionsFiles() {
  // No folder used before: the documents folder is proposed.
  QSettings(QSettings::NativeFormat, QSettings::UserScope, "Tovik", "Tovik").remove("ZapisSesji");
  TerminalView& view = Shown();
  QTemporaryDir dir;
  const QString chosen = dir.filePath("sesja.log");
  QString proposed;
  window_->ChooseFile = [&](const QString& offered) {
    proposed = offered;
    return chosen;
  };
  const QMap<QString, bool> first = PickFromMenu(view, "Zapis do pliku...");
  QCOMPARE(first.value("Zapis do pliku...", true), false);
  QCOMPARE(first.value("Surowe bajty", true), false);
  QCOMPARE(QFileInfo(proposed).absolutePath(),
           QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
  QVERIFY2(QRegularExpression(R"(^tovik-\d{4}-\d\d-\d\d-\d{6}\.log$)")
               .match(QFileInfo(proposed).fileName())
               .hasMatch(),
           qPrintable(proposed));
  const QString log = QDir::toNativeSeparators(chosen);
  const QString raw = QDir::toNativeSeparators(dir.filePath("sesja.bin"));
  QCOMPARE(window_->windowTitle(), "Terminal – zapis: " + log);

  // Beside the session's file, no file asked.
  proposed.clear();
  PickFromMenu(view, "Surowe bajty");
  QVERIFY(proposed.isEmpty());
  QCOMPARE(window_->windowTitle(), "Terminal – zapis: " + log + " – surowe bajty: " + raw);
  window_->Records().AddSent(7, "", "1234");
  window_->Records().AddReceived(false, std::string("\x06\x00\xff", 3));

  const QMap<QString, bool> marked = PickFromMenu(view, "Zapis do pliku...");
  QCOMPARE(marked.value("Zapis do pliku..."), true);
  QCOMPARE(marked.value("Surowe bajty"), true);
  PickFromMenu(view, "Surowe bajty");
  QCOMPARE(window_->windowTitle(), QString("Terminal"));
  window_->Records().AddReceived(false, "after");

  QCOMPARE(ReadAll(raw), QByteArray("\x06\x00\xff", 3));
  const QString text = QString::fromUtf8(ReadAll(log));
  QVERIFY2(text.startsWith("Zapis od "), qPrintable(text));
  for (const QString& part :
       {"zapis do pliku " + log, "surowe bajty do pliku " + raw, QString("Wyslane [7]"),
        QString(" 06 00 FF "), "koniec zapisu do pliku " + log})
    QVERIFY2(text.contains(part), qPrintable(part));
  QVERIFY(!text.contains("61 66 74"));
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

// The 300-line rule counts display lines; the view must wrap exactly so, draw every column of a
// row inside the viewport, and recount when resized.
void TestTerminalWindow::wrapMatchesCount() {
  QFETCH(int, windowWidth);
  TFterminal& w = *window_;
  TerminalLines& lines = w.Terminal->Lines();
  for (int n : {1, 15, 16, 17, 3, 40}) {
    AppendReceived(lines, QByteArray(n, '\x05'));
  }
  lines.Add(SentHeader(123456, LocalNow()));
  lines.Add(std::string(200, ' '));
  lines.Add("");
  TerminalView& view = Shown();
  w.resize(windowWidth, 300);
  QTRY_COMPARE(view.viewport()->width(), windowWidth - (w.width() - view.viewport()->width()));
  QTRY_COMPARE(ShownRows(view), ExpectedRows(lines));
  QCOMPARE(view.Rows(), lines.DisplayLines());

  const int width = lines.WidthInChars();
  QVERIFY(view.CellRect(0, std::size_t(width) - 1).right() < view.viewport()->width());
  QVERIFY(view.CellRect(0, std::size_t(width) + 1).right() >= view.viewport()->width());
  std::size_t row = 0;
  for (std::size_t i = 0; i < lines.Count(); ++i) {
    const std::size_t rows = TerminalLines::DisplayLinesOf(lines.Line(i).size(), width);
    for (std::size_t r = 0; r < rows; ++r, ++row) {
      QCOMPARE(view.RowText(row).size(),
               qsizetype(std::min<std::size_t>(std::size_t(width),
                                               lines.Line(i).size() - r * std::size_t(width))));
    }
  }
  QCOMPARE(row, view.Rows());
}

TOVIK_TEST_MAIN(TestTerminalWindow)
#include "tst_terminal_window.moc"
