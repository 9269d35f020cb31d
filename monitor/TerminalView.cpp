#include "monitor/TerminalView.h"

#include <QFontMetricsF>
#include <QMimeData>
#include <QScrollBar>
#include <QTextDocumentFragment>
#include <cmath>

#include "common/QtText.h"

namespace {

constexpr int kRefreshMs = 33;
constexpr int kFontPixels = 13;
// The dump marks control bytes with 127; Courier New's stand-in draws U+25A1 at full pitch.
constexpr char16_t kControlBox = u'\u25A1';

QString Shown(const TerminalLines& lines) {
  std::string_view bytes = lines.Text();
  if (!bytes.empty()) bytes.remove_suffix(1);  // the last line's end
  QString text = FromCp1250(bytes);
  text.replace(QChar(127), QChar(kControlBox));
  // A text layout lets spaces hang past the edge instead of wrapping them; non-breaking spaces
  // wrap like any other character, and copying turns them back into spaces.
  text.replace(QChar(' '), QChar(QChar::Nbsp));
  return text;
}

}  // namespace

TerminalView::TerminalView(QWidget* parent) : QPlainTextEdit(parent) {
  QFont font("Courier New");
  font.setPixelSize(kFontPixels);
  font.setStyleHint(QFont::TypeWriter);
  font.setFixedPitch(true);
  setFont(font);

  setReadOnly(true);
  setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  setUndoRedoEnabled(false);
  setLineWrapMode(QPlainTextEdit::WidgetWidth);
  setWordWrapMode(QTextOption::WrapAnywhere);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Always shown, so that the width in characters does not change when the text grows.
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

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

  refresh_.setInterval(kRefreshMs);
  connect(&refresh_, &QTimer::timeout, this, &TerminalView::RefreshIfChanged);
}

void TerminalView::Refresh() {
  shownRevision_ = lines_.Revision();
  shownOnce_ = true;
  setPlainText(Shown(lines_));
  // As after an append to the memo: the caret goes to the end and the view follows it.
  moveCursor(QTextCursor::End);
  verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

void TerminalView::RefreshIfChanged() {
  if (!shownOnce_ || lines_.Revision() != shownRevision_) Refresh();
}

void TerminalView::FitLinesToWidth() {
  ensurePolished();
  // A hidden view gets its resize event only when shown; until then its viewport keeps the size
  // it was created with, so the width comes from the frame and the scroll bar.
  const int viewportWidth = testAttribute(Qt::WA_PendingResizeEvent)
                                ? contentsRect().width() - verticalScrollBar()->sizeHint().width()
                                : viewport()->width();
  const QFontMetricsF metrics(font());
  const qreal pitch = metrics.horizontalAdvance(QLatin1Char('0'));
  const qreal margins = 2 * document()->documentMargin();
  const qreal room = viewportWidth - margins;
  lines_.SetWidthInChars(static_cast<int>(std::floor(room / pitch)));
}

void TerminalView::resizeEvent(QResizeEvent* event) {
  QPlainTextEdit::resizeEvent(event);
  FitLinesToWidth();
}

void TerminalView::showEvent(QShowEvent* event) {
  QPlainTextEdit::showEvent(event);
  FitLinesToWidth();
  RefreshIfChanged();
  refresh_.start();
}

void TerminalView::hideEvent(QHideEvent* event) {
  QPlainTextEdit::hideEvent(event);
  refresh_.stop();
}

void TerminalView::changeEvent(QEvent* event) {
  QPlainTextEdit::changeEvent(event);
  if (event->type() == QEvent::FontChange) FitLinesToWidth();
}

QMimeData* TerminalView::createMimeDataFromSelection() const {
  // Copied text holds the dump's own character 127, not the box that stands for it on screen.
  QString text = textCursor().selection().toPlainText();
  text.replace(QChar(kControlBox), QChar(127));
  auto* data = new QMimeData;
  data->setText(text);
  return data;
}
