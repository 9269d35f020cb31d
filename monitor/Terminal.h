#pragma once

#include <QWidget>
#include <memory>

#include "monitor/Records.h"
#include "monitor/TerminalView.h"

namespace Ui {
class TFterminal;
}

// The terminal window: every sent packet and received cluster as a packet record.
class TFterminal : public QWidget {
  Q_OBJECT

 public:
  explicit TFterminal(QWidget* parent = nullptr);
  ~TFterminal() override;

  TerminalView* Terminal;
  // Writes into Terminal's lines.
  RecordSink& Records() { return *records_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  std::unique_ptr<Ui::TFterminal> ui_;
  std::unique_ptr<LineRecords> records_;
};
