#include "monitor/TerminalView.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "common/QtText.h"
#include "common/TextPixels.h"

namespace {

// About 25 refreshes a second: smooth to the eye, and each one costs the whole window a flush.
constexpr int kRefreshMs = 40;
// While whole screens go by between refreshes nothing can be read in passing, so, as terminals do
// under a flood, the view refreshes half as often; it scrolls smoothly again once the flow eases.
constexpr int kFloodRefreshMs = 80;
// A change this close to a refresh's due time is drawn at once: a steady flow then rides on the
// wake-ups its records bring instead of adding the timer's own. Never more than 33 a second.
constexpr int kRefreshSlackMs = 10;
constexpr int kDragScrollMs = 50;
constexpr int kBarMs = 250;
// Room left and right of the grid, as a text control keeps it.
constexpr qreal kMargin = 4;
// The dump marks control bytes with 127; Courier New's stand-in draws U+25A1 at full pitch.
constexpr char16_t kControlBox = u'\u25A1';

// What a byte's cell shows: its own character, except that a byte with nothing to draw still
// shows something, so that every byte has a visible cell. Spaces stay empty.
char16_t ShownChar(char byte) {
  const QString decoded = FromCp1250(std::string_view(&byte, 1));
  const QChar c = decoded.size() == 1 ? decoded[0] : QChar(kControlBox);
  if (c == QChar::SoftHyphen) return u'-';
  if (c == QChar(QChar::Nbsp)) return u' ';
  if (!c.isPrint() || c == QChar::ReplacementCharacter) return kControlBox;
  return c.unicode();
}

struct KeyMotion {
  QKeySequence::StandardKey move;
  QKeySequence::StandardKey select;
  TerminalSelection::Motion motion;
};

using Motion = TerminalSelection::Motion;
constexpr KeyMotion kKeyMotions[] = {
    {QKeySequence::MoveToPreviousChar, QKeySequence::SelectPreviousChar, Motion::Left},
    {QKeySequence::MoveToNextChar, QKeySequence::SelectNextChar, Motion::Right},
    {QKeySequence::MoveToPreviousLine, QKeySequence::SelectPreviousLine, Motion::Up},
    {QKeySequence::MoveToNextLine, QKeySequence::SelectNextLine, Motion::Down},
    {QKeySequence::MoveToStartOfLine, QKeySequence::SelectStartOfLine, Motion::RowStart},
    {QKeySequence::MoveToEndOfLine, QKeySequence::SelectEndOfLine, Motion::RowEnd},
    {QKeySequence::MoveToPreviousPage, QKeySequence::SelectPreviousPage, Motion::PageUp},
    {QKeySequence::MoveToNextPage, QKeySequence::SelectNextPage, Motion::PageDown},
    {QKeySequence::MoveToStartOfDocument, QKeySequence::SelectStartOfDocument, Motion::Start},
    {QKeySequence::MoveToEndOfDocument, QKeySequence::SelectEndOfDocument, Motion::End},
};

// Courier New, or where the system lacks it (Wine has none) its fixed font or else any scalable
// fixed-pitch family: a proportional stand-in would not fit its wider letters in the grid's cells
// (B and D cut to look like E).
QFont GridFont() {
  QFont font("Courier New");
  font.setPixelSize(kTextPixels);
  font.setStyleHint(QFont::TypeWriter);
  font.setFixedPitch(true);
  if (QFontInfo(font).fixedPitch()) return font;
  QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  fixed.setPixelSize(kTextPixels);
  if (QFontInfo(fixed).fixedPitch()) return fixed;
  for (const QString& family : QFontDatabase::families(QFontDatabase::Latin)) {
    if (QFontDatabase::isFixedPitch(family) && QFontDatabase::isSmoothlyScalable(family)) {
      fixed.setFamily(family);
      return fixed;
    }
  }
  return font;
}

}  // namespace

TerminalView::TerminalView(QWidget* parent) : QAbstractScrollArea(parent) {
  setFont(GridFont());

  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Always shown, so that the width in characters does not change when the text grows.
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setFocusPolicy(Qt::StrongFocus);
  viewport()->setCursor(Qt::IBeamCursor);
  // Every paint covers the whole viewport.
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  viewport()->setAutoFillBackground(false);

  QPalette colours = palette();
  for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    colours.setColor(group, QPalette::Base, colours.color(group, QPalette::Midlight));
  }
  // The operator's selection stays shown while another window is active.
  colours.setColor(QPalette::Inactive, QPalette::Highlight,
                   colours.color(QPalette::Active, QPalette::Highlight));
  colours.setColor(QPalette::Inactive, QPalette::HighlightedText,
                   colours.color(QPalette::Active, QPalette::HighlightedText));
  setPalette(colours);

  PrepareFont();
  refresh_.setSingleShot(true);
  connect(&refresh_, &QTimer::timeout, this, &TerminalView::RefreshIfChanged);
  bar_.setSingleShot(true);
  connect(&bar_, &QTimer::timeout, this, &TerminalView::UpdateBar);
  lines_.SetOnChange([this] { ScheduleRefresh(); });
  dragScroll_.setInterval(kDragScrollMs);
  connect(&dragScroll_, &QTimer::timeout, this, &TerminalView::DragScroll);
}

void TerminalView::PrepareFont() {
  const QFontMetricsF metrics(font());
  pitch_ = metrics.horizontalAdvance(QLatin1Char('0'));
  rowHeight_ = std::max(1, int(std::ceil(metrics.lineSpacing())));
  ascent_ = metrics.ascent();
  for (int b = 0; b < 256; ++b) shownChar_[b] = ShownChar(char(b));
  cells_ = QImage();
}

void TerminalView::PrepareCells() {
  const qreal scale = viewport()->devicePixelRatioF();
  if (!cells_.isNull() && cellScale_ == scale) return;
  cellScale_ = scale;
  cellWidth_ = int(std::ceil(pitch_ * scale));
  cellHeight_ = int(std::ceil(rowHeight_ * scale));
  // Two rows of 256 cells: plain and selected. Drawn once, so each refresh only copies pixels.
  cells_ = QImage(256 * cellWidth_, 2 * cellHeight_, QImage::Format_RGB32);
  const QPalette& colours = palette();
  QPainter painter(&cells_);
  painter.fillRect(0, 0, cells_.width(), cellHeight_, colours.color(QPalette::Base));
  painter.fillRect(0, cellHeight_, cells_.width(), cellHeight_, colours.color(QPalette::Highlight));
  painter.setFont(font());
  painter.scale(scale, scale);
  for (int selected = 0; selected < 2; ++selected) {
    painter.setPen(colours.color(selected ? QPalette::HighlightedText : QPalette::Text));
    for (int b = 0; b < 256; ++b) {
      if (shownChar_[b] == u' ') continue;
      const QRectF cell(b * cellWidth_ / scale, selected * cellHeight_ / scale, pitch_, rowHeight_);
      painter.save();
      painter.setClipRect(cell);
      painter.drawText(QPointF(cell.left(), cell.top() + ascent_), QString(QChar(shownChar_[b])));
      painter.restore();
    }
  }
}

qreal TerminalView::ColumnX(std::size_t column) const {
  return kMargin + qreal(column) * pitch_;
}

std::size_t TerminalView::VisibleRows() const {
  return std::size_t(std::max(1, viewport()->height() / rowHeight_));
}

QRect TerminalView::CellRect(std::size_t row, std::size_t column) const {
  const qreal x = ColumnX(column);
  const int y = (int(row) - int(top_)) * rowHeight_;
  return QRectF(x, y, pitch_, rowHeight_).toAlignedRect();
}

QString TerminalView::RowText(std::size_t row) const {
  if (row >= grid_.Rows()) return {};
  const TerminalGrid::Row r = grid_.RowAt(row);
  if (r.index >= lines_.Count()) return {};
  const std::string_view bytes = lines_.Line(r.index).substr(r.from, r.length);
  QString text;
  for (char b : bytes) text += QChar(shownChar_[static_cast<unsigned char>(b)]);
  return text;
}

void TerminalView::Refresh() {
  const std::uint64_t oldTopLine = topLine_;
  const std::size_t oldTopWithin = topWithin_;
  const std::uint64_t oldEndLine = grid_.FirstNumber() + grid_.Lines();
  const int oldWidth = grid_.Width();
  const bool heldBefore = selection_.HasSelection();
  const QRect oldCaret = caretRect_;
  shownRevision_ = lines_.Revision();
  shownOnce_ = true;
  refreshed_.start();
  // A caret at the end stays there as lines come.
  const bool caretAtEnd = !selection_.HasSelection() && selection_.Caret() == grid_.End();
  grid_.Update(lines_);
  if (caretAtEnd) selection_.MoveTo(grid_.End(), false);
  const bool held = selection_.HasSelection();
  selection_.Prune(grid_);
  // The lines the operator was looking at are gone: the view takes up the newest again.
  if (!grid_.Holds(topLine_) || (held && !selection_.HasSelection())) atBottom_ = true;
  UpdateScroll();
  // Rows of lines that came since the last refresh; all of them once older lines were deleted.
  std::size_t newRows = 0;
  if (grid_.Holds(oldEndLine))
    newRows = grid_.Rows() - grid_.FirstRowOf(oldEndLine);
  else if (oldEndLine < grid_.FirstNumber())
    newRows = grid_.Rows();
  flooded_ = Following() && newRows >= VisibleRows();
  // Lines never change once added: what was drawn is moved along and only rows of new lines
  // are drawn, unless the rows themselves changed (a new width, lines deleted, a selection).
  const QSize size = viewport()->size();
  const int visible = int(VisibleRows());
  const bool same =
      paintedSize_ == size && oldWidth == grid_.Width() && !heldBefore &&
      !selection_.HasSelection() && grid_.Holds(oldTopLine) &&
      oldTopWithin < TerminalLines::DisplayLinesOf(grid_.LengthOf(oldTopLine), grid_.Width());
  const std::size_t oldTop = same ? grid_.FirstRowOf(oldTopLine) + oldTopWithin : 0;
  if (!same || top_ < oldTop || top_ - oldTop >= std::size_t(visible)) {
    viewport()->update();
    return;
  }
  const int moved = int(top_ - oldTop) * rowHeight_;
  if (moved > 0) viewport()->scroll(0, -moved);
  const std::size_t newFrom = grid_.Holds(oldEndLine) ? grid_.FirstRowOf(oldEndLine) : grid_.Rows();
  const int from = newFrom > top_ ? int(newFrom - top_) * rowHeight_ : 0;
  // Rows below the old end were drawn empty; the partial row under the last whole one too.
  const int blank = std::min(from, (visible - int(top_ - oldTop)) * rowHeight_);
  viewport()->update(QRect(0, blank, size.width(), size.height() - blank));
  if (!oldCaret.isNull()) viewport()->update(oldCaret.translated(0, -moved));
  const QRect caret = CaretRect();
  if (!caret.isNull()) viewport()->update(caret);
}

QRect TerminalView::CaretRect() const {
  if (!hasFocus() || !grid_.Holds(selection_.Caret().line)) return {};
  std::size_t column = 0;
  const std::size_t row = grid_.RowOf(selection_.Caret(), column);
  if (row < top_) return {};
  const int y = int(row - top_) * rowHeight_;
  return QRectF(ColumnX(column), y, 1, rowHeight_).toAlignedRect();
}

void TerminalView::ScheduleRefresh() {
  if (!isVisible() || refresh_.isActive()) return;
  const qint64 wait =
      shownOnce_ ? (flooded_ ? kFloodRefreshMs : kRefreshMs) - refreshed_.elapsed() : 0;
  refresh_.start(wait > kRefreshSlackMs ? int(wait) : 0);
}

void TerminalView::RefreshIfChanged() {
  if (!shownOnce_ || lines_.Revision() != shownRevision_) Refresh();
}

void TerminalView::UpdateScroll() {
  const std::size_t rows = grid_.Rows();
  const std::size_t visible = VisibleRows();
  const std::size_t last = rows > visible ? rows - visible : 0;
  std::size_t top = last;
  if (!Following() && grid_.Holds(topLine_)) {
    const std::size_t first = grid_.FirstRowOf(topLine_);
    const std::size_t span = TerminalLines::DisplayLinesOf(grid_.LengthOf(topLine_), grid_.Width());
    top = std::min(first + std::min(topWithin_, span - 1), last);
  }
  ScrollTo(top);
  // Following a flow of lines, the bar would be redrawn at every refresh for a slider that the
  // 300-line rule makes jump about; a few times a second tells as much.
  if (Following() && barShown_.isValid() && barShown_.elapsed() < kBarMs) {
    barPending_ = true;
    if (!bar_.isActive()) bar_.start(int(std::max<qint64>(0, kBarMs - barShown_.elapsed())));
    return;
  }
  UpdateBar();
}

void TerminalView::UpdateBar() {
  const std::size_t rows = grid_.Rows();
  const std::size_t visible = VisibleRows();
  settingScroll_ = true;
  QScrollBar* bar = verticalScrollBar();
  bar->setRange(0, rows > visible ? int(rows - visible) : 0);
  bar->setPageStep(int(visible));
  bar->setSingleStep(1);
  bar->setValue(int(top_));
  settingScroll_ = false;
  barPending_ = false;
  bar_.stop();
  barShown_.start();
}

void TerminalView::ScrollTo(std::size_t top) {
  top_ = top;
  if (top_ < grid_.Rows()) {
    const TerminalGrid::Row r = grid_.RowAt(top_);
    topLine_ = grid_.FirstNumber() + r.index;
    topWithin_ = top_ - grid_.FirstRowOf(topLine_);
  } else {
    topLine_ = grid_.FirstNumber();
    topWithin_ = 0;
  }
}

void TerminalView::scrollContentsBy(int, int) {
  if (settingScroll_) return;
  // The operator moved the view.
  QScrollBar* bar = verticalScrollBar();
  atBottom_ = bar->value() == bar->maximum();
  ScrollTo(std::size_t(bar->value()));
  viewport()->update();
}

void TerminalView::FitLinesToWidth() {
  ensurePolished();
  // A hidden view gets its resize event only when shown; until then its viewport keeps the size
  // it was created with, so the width comes from the frame and the scroll bar.
  const int viewportWidth = testAttribute(Qt::WA_PendingResizeEvent)
                                ? contentsRect().width() - verticalScrollBar()->sizeHint().width()
                                : viewport()->width();
  const qreal room = viewportWidth - 2 * kMargin;
  lines_.SetWidthInChars(static_cast<int>(std::floor(room / pitch_)));
}

void TerminalView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  FitLinesToWidth();
  if (isVisible()) Refresh();
}

void TerminalView::showEvent(QShowEvent* event) {
  QAbstractScrollArea::showEvent(event);
  FitLinesToWidth();
  Refresh();
}

void TerminalView::hideEvent(QHideEvent* event) {
  QAbstractScrollArea::hideEvent(event);
  refresh_.stop();
  bar_.stop();
  dragScroll_.stop();
}

void TerminalView::changeEvent(QEvent* event) {
  QAbstractScrollArea::changeEvent(event);
  if (event->type() == QEvent::PaletteChange) cells_ = QImage();
  if (event->type() == QEvent::FontChange) {
    PrepareFont();
    FitLinesToWidth();
    if (isVisible()) Refresh();
  }
}

void TerminalView::CopyCells(std::string_view bytes, std::size_t from, std::size_t to, int y,
                             bool selected) {
  const int height = std::min(cellHeight_, frame_.height() - y);
  // Straight to the pixels: scanLine() checks for sharing at every call.
  uchar* const target = frame_.bits() + qsizetype(y) * frame_.bytesPerLine();
  const uchar* const source =
      cells_.constBits() + qsizetype(selected ? cellHeight_ : 0) * cells_.bytesPerLine();
  for (std::size_t c = from; c < to; ++c) {
    const auto b = static_cast<unsigned char>(bytes[c]);
    // The frame starts out filled with the background.
    if (!selected && shownChar_[b] == u' ') continue;
    const int x = int(std::lround(ColumnX(c) * cellScale_));
    const int width = std::min(cellWidth_, frame_.width() - x);
    if (width <= 0) break;
    for (int line = 0; line < height; ++line) {
      std::memcpy(target + line * frame_.bytesPerLine() + 4 * x,
                  source + line * cells_.bytesPerLine() + 4 * b * cellWidth_,
                  std::size_t(width) * 4);
    }
  }
}

void TerminalView::paintEvent(QPaintEvent* event) {
  ++paints_;
  PrepareCells();
  const QSize size = viewport()->size() * cellScale_;
  if (frame_.size() != size) {
    frame_ = QImage(size, QImage::Format_RGB32);
    frame_.setDevicePixelRatio(cellScale_);
  }
  paintedSize_ = viewport()->size();
  const QPalette& colours = palette();
  // Only the rows the paint asks for: after a scroll that is the few new ones.
  const QRect area = event->rect().intersected(viewport()->rect());
  if (area.isEmpty()) return;
  const QRect pixels(
      QPoint(int(std::floor(area.left() * cellScale_)), int(std::floor(area.top() * cellScale_))),
      QPoint(int(std::ceil((area.right() + 1) * cellScale_)) - 1,
             int(std::ceil((area.bottom() + 1) * cellScale_)) - 1));
  const QRect band = pixels.intersected(frame_.rect());
  const QRgb base = colours.color(QPalette::Base).rgb();
  for (int y = band.top(); y <= band.bottom(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(frame_.bits() + qsizetype(y) * frame_.bytesPerLine());
    std::fill(line, line + frame_.width(), base);
  }
  const std::uint64_t firstNumber = grid_.FirstNumber();
  const std::size_t firstShown = std::size_t(area.top() / rowHeight_);
  const std::size_t endShown = std::size_t(area.bottom() / rowHeight_) + 1;
  for (std::size_t shown = firstShown; shown < endShown; ++shown) {
    const std::size_t row = top_ + shown;
    if (row >= grid_.Rows()) break;
    const TerminalGrid::Row r = grid_.RowAt(row);
    // The list may have been emptied since the last refresh; the next one redraws.
    if (r.index >= lines_.Count()) break;
    const std::string_view line = lines_.Line(r.index);
    const std::string_view bytes = line.substr(r.from, r.length);
    const int y = int(std::lround(qreal(shown * std::size_t(rowHeight_)) * cellScale_));
    auto [from, to] = selection_.ColumnsOf(firstNumber + r.index, line.size());
    from = std::clamp(from, r.from, r.from + r.length) - r.from;
    to = std::clamp(to, r.from, r.from + r.length) - r.from;
    CopyCells(bytes, 0, from, y, false);
    CopyCells(bytes, from, to, y, true);
    CopyCells(bytes, to, bytes.size(), y, false);
  }
  QPainter painter(viewport());
  painter.drawImage(QRectF(area), frame_, QRectF(band));
  caretRect_ = CaretRect();
  if (!caretRect_.isNull()) painter.fillRect(caretRect_, colours.color(QPalette::Text));
}

TerminalPlace TerminalView::PlaceAt(QPoint point) const {
  if (grid_.Lines() == 0) return grid_.Start();
  if (point.y() < 0 && top_ == 0) return grid_.Start();
  const int shown = point.y() < 0 ? -1 : point.y() / rowHeight_;
  const std::size_t row = shown < 0 ? top_ - 1 : top_ + std::size_t(shown);
  // A click on a cell's right half lands after its character.
  const qreal column = std::max<qreal>(0, std::round((point.x() - kMargin) / pitch_));
  return grid_.PlaceAt(row, std::size_t(column));
}

void TerminalView::SelectAll() {
  selection_.SelectAll(grid_);
  viewport()->update();
}

QString TerminalView::SelectedText() const {
  return FromCp1250(selection_.Text(lines_));
}

void TerminalView::Copy() const {
  if (selection_.HasSelection()) QApplication::clipboard()->setText(SelectedText());
}

void TerminalView::ShowCaret() {
  if (!grid_.Holds(selection_.Caret().line)) return;
  if (barPending_) UpdateBar();
  std::size_t column = 0;
  const std::size_t row = grid_.RowOf(selection_.Caret(), column);
  const std::size_t visible = VisibleRows();
  QScrollBar* bar = verticalScrollBar();
  if (row < top_)
    bar->setValue(int(row));
  else if (row >= top_ + visible)
    bar->setValue(int(row - visible + 1));
  viewport()->update();
}

void TerminalView::keyPressEvent(QKeyEvent* event) {
  if (event->matches(QKeySequence::SelectAll)) {
    SelectAll();
    return;
  }
  if (event->matches(QKeySequence::Copy) ||
      (event->key() == Qt::Key_Insert && event->modifiers() == Qt::ControlModifier)) {
    Copy();
    return;
  }
  for (const KeyMotion& k : kKeyMotions) {
    const bool select = event->matches(k.select);
    if (!select && !event->matches(k.move)) continue;
    selection_.Move(k.motion, grid_, VisibleRows(), select);
    ShowCaret();
    return;
  }
  // Nothing here can be typed or edited.
  event->ignore();
}

void TerminalView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const bool extend = event->modifiers().testFlag(Qt::ShiftModifier);
  selection_.MoveTo(PlaceAt(event->position().toPoint()), extend);
  dragging_ = true;
  viewport()->update();
}

void TerminalView::mouseMoveEvent(QMouseEvent* event) {
  if (!dragging_) return;
  dragPoint_ = event->position().toPoint();
  selection_.MoveTo(PlaceAt(dragPoint_), true);
  const bool outside = dragPoint_.y() < 0 || dragPoint_.y() >= viewport()->height();
  if (outside && !dragScroll_.isActive()) dragScroll_.start();
  if (!outside) dragScroll_.stop();
  ShowCaret();
}

void TerminalView::DragScroll() {
  if (!dragging_) {
    dragScroll_.stop();
    return;
  }
  QPoint beyond = dragPoint_;
  // One row further each tick while the mouse stays past the edge.
  if (beyond.y() >= viewport()->height()) beyond.setY(viewport()->height() + rowHeight_ - 1);
  selection_.MoveTo(PlaceAt(beyond), true);
  ShowCaret();
}

void TerminalView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  dragging_ = false;
  dragScroll_.stop();
  QClipboard* clipboard = QApplication::clipboard();
  if (selection_.HasSelection() && clipboard->supportsSelection())
    clipboard->setText(SelectedText(), QClipboard::Selection);
}

void TerminalView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  selection_.SelectWord(PlaceAt(event->position().toPoint()), lines_);
  viewport()->update();
}

void TerminalView::contextMenuEvent(QContextMenuEvent* event) {
  QMenu menu(this);
  QAction* copy = menu.addAction(QStringLiteral("&Kopiuj"), this, &TerminalView::Copy);
  copy->setShortcut(QKeySequence::Copy);
  copy->setEnabled(selection_.HasSelection());
  menu.addSeparator();
  QAction* all =
      menu.addAction(QStringLiteral("Zaznacz &wszystko"), this, &TerminalView::SelectAll);
  all->setShortcut(QKeySequence::SelectAll);
  all->setEnabled(grid_.Lines() > 0);
  if (!menuActions_.isEmpty()) {
    menu.addSeparator();
    menu.addActions(menuActions_);
  }
  menu.exec(event->globalPos());
}

void TerminalView::focusInEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusInEvent(event);
  viewport()->update();
}

void TerminalView::focusOutEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusOutEvent(event);
  viewport()->update();
}
