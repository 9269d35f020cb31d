// A list of the ports present that reads them anew each time it opens, so that an adapter
// plugged in meanwhile is there to choose.
#pragma once

#include <QComboBox>
#include <functional>

class PortCombo : public QComboBox {
 public:
  using QComboBox::QComboBox;
  std::function<void()> beforePopup;

  void showPopup() override {
    if (beforePopup) beforePopup();
    QComboBox::showPopup();
  }
};
