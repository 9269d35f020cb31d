#include "monitor/Terminal.h"

#include <QResizeEvent>

#include "ui_Terminal.h"

TFterminal::TFterminal(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint), ui_(new Ui::TFterminal) {
  ui_->setupUi(this);
  Terminal = ui_->Terminal;
  records_ = std::make_unique<LineRecords>(Terminal->Lines());
  Terminal->FitLinesToWidth();
}

TFterminal::~TFterminal() = default;

void TFterminal::resizeEvent(QResizeEvent* event) {
  // The memo fills the client area.
  Terminal->setGeometry(QRect(QPoint(0, 0), event->size()));
  QWidget::resizeEvent(event);
}
