// The help window: a fixed Polish manual of the program in a read-only memo.
#pragma once

#include <QWidget>

#include "ui_Pomoc.h"

class TFpomoc : public QWidget, public Ui::TFpomoc {
  Q_OBJECT

 public:
  // A window of its own, made without a parent so that the main window can cover it.
  explicit TFpomoc(QWidget* parent = nullptr);
};
