#pragma once

#include <QWidget>
#include <memory>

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

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  std::unique_ptr<Ui::TFterminal> ui_;
};

extern TFterminal* Fterminal;
