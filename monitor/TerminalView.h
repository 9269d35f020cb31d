#pragma once

#include <QAbstractScrollArea>
#include <QElapsedTimer>
#include <QImage>
#include <QTimer>
#include <array>
#include <cstdint>

#include "monitor/TerminalGrid.h"
#include "monitor/TerminalLines.h"
#include "monitor/TerminalSelection.h"

// The terminal memo: draws the rows of its line list that the window shows, one byte a cell of a
// fixed-pitch grid, at display rate while visible. It follows the newest line unless the operator
// has scrolled up or holds a selection, and its selection stays on its characters as lines come.
class TerminalView : public QAbstractScrollArea {
  Q_OBJECT

 public:
  explicit TerminalView(QWidget* parent = nullptr);

  TerminalLines& Lines() { return lines_; }

  // Shows the lines now instead of at the refresh their change scheduled.
  void Refresh();
  // Gives the line list the view's width in characters; also works while the view is hidden,
  // when Qt has not laid the viewport out yet.
  void FitLinesToWidth();

  void SelectAll();
  void Copy() const;
  // Actions the window adds to the context menu after the view's own.
  void AddMenuActions(const QList<QAction*>& actions) { menuActions_ += actions; }
  bool HasSelection() const { return selection_.HasSelection(); }
  // As copying gives it: the stored characters, lines ended by '\n' only between lines.
  QString SelectedText() const;

  // What the view shows as of its last refresh: the first display row drawn, how many whole
  // rows fit, the characters a display row draws, and where a cell is drawn on the viewport.
  std::size_t TopRow() const { return top_; }
  std::size_t Rows() const { return grid_.Rows(); }
  std::size_t VisibleRows() const;
  QString RowText(std::size_t row) const;
  QRect CellRect(std::size_t row, std::size_t column) const;
  // Times the viewport was painted.
  std::uint64_t Paints() const { return paints_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void changeEvent(QEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  // Draws changes at display rate, without a timer running while nothing changes.
  void ScheduleRefresh();
  void RefreshIfChanged();
  void PrepareFont();
  void UpdateScroll();
  void UpdateBar();
  void ScrollTo(std::size_t top);
  void ShowCaret();
  // Where the caret is drawn on the viewport; null when it is not drawn.
  QRect CaretRect() const;
  void DragScroll();
  TerminalPlace PlaceAt(QPoint point) const;
  qreal ColumnX(std::size_t column) const;
  void PrepareCells();
  // Copies the cells of bytes [from, to) of a row drawn at y (in device pixels) into the frame.
  void CopyCells(std::string_view bytes, std::size_t from, std::size_t to, int y, bool selected);
  bool Following() const { return atBottom_ && !selection_.HasSelection(); }

  TerminalLines lines_;
  QList<QAction*> menuActions_;
  TerminalGrid grid_;
  TerminalSelection selection_;
  QTimer refresh_;
  QElapsedTimer refreshed_;
  // The last refresh brought a screenful or more of new rows while following.
  bool flooded_ = false;
  // Brings a scroll bar held back while following up to date once the flow stops.
  QTimer bar_;
  QTimer dragScroll_;
  std::uint64_t shownRevision_ = 0;
  bool shownOnce_ = false;

  // The view's place: its first row, named by line so that it stays put as lines come.
  std::size_t top_ = 0;
  std::uint64_t topLine_ = 0;
  std::size_t topWithin_ = 0;
  // Cleared when the operator scrolls up, set again when they scroll to the bottom.
  bool atBottom_ = true;
  bool settingScroll_ = false;
  QElapsedTimer barShown_;
  bool barPending_ = false;
  bool dragging_ = false;
  QPoint dragPoint_;

  // The grid, and each byte's cell drawn once per font, palette and pixel ratio.
  std::array<char16_t, 256> shownChar_{};
  qreal pitch_ = 1;
  int rowHeight_ = 1;
  qreal ascent_ = 0;
  QImage cells_;
  qreal cellScale_ = 1;
  int cellWidth_ = 1;
  int cellHeight_ = 1;
  // What the viewport shows, made up in memory and drawn with one copy.
  QImage frame_;
  QSize paintedSize_;
  QRect caretRect_;

  std::uint64_t paints_ = 0;
};
