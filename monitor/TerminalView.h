#pragma once

#include <QPlainTextEdit>
#include <QTimer>
#include <cstdint>

#include "monitor/TerminalLines.h"

// The terminal memo: shows the latest state of its line list, refreshed at display rate while
// visible. Appending stays cheap, since a text control cannot keep up with a line at a time.
class TerminalView : public QPlainTextEdit {
  Q_OBJECT

 public:
  explicit TerminalView(QWidget* parent = nullptr);

  TerminalLines& Lines() { return lines_; }

  // Shows the lines now instead of at the next tick.
  void Refresh();
  // Gives the line list the view's width in characters; also works while the view is hidden,
  // when Qt has not laid the viewport out yet.
  void FitLinesToWidth();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void changeEvent(QEvent* event) override;
  QMimeData* createMimeDataFromSelection() const override;

 private:
  void RefreshIfChanged();

  TerminalLines lines_;
  QTimer refresh_;
  std::uint64_t shownRevision_ = 0;
  bool shownOnce_ = false;
};
