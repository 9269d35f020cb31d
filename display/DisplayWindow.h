// The display's window: the digits, the line's name, what it expects, and the frame log.
#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QWidget>
#include <memory>
#include <vector>

#include "display/ByteSource.h"
#include "display/DisplayFace.h"
#include "display/Options.h"
#include "display/Session.h"
#include "serial/CommPortList.h"

namespace Ui {
class TDisplayWindow;
}

class TDisplayWindow : public QWidget {
  Q_OBJECT

 public:
  TDisplayWindow(display::Session& session, const QString& lineName, QWidget* parent = nullptr);
  ~TDisplayWindow() override;

  std::unique_ptr<Ui::TDisplayWindow> ui;

  // Brings the face and the log up to the session's state; runs about 30 times a second.
  void Refresh();

  // Without a line of its own (Windows): the operator chooses one of the ports present, which
  // the display opens with these settings, waiting for its device when it is not there.
  void ChoosePort(const display::LineSettings& settings, PortNameSource ports = SystemPortNames);

 private:
  void MakeChainFaces();
  void ShowChainAddresses();
  void ListPorts();
  void OpenPortClick();
  void ShowPortStatus();

  void FormatToControls(const protocol::ExpectedFormat& format);
  void FormatChange();
  void ShowTwoDigits(QLineEdit& edit);

  display::Session& session_;
  std::vector<DisplayFace*> faces_;  // the chain's, first address first
  std::vector<QLabel*> addresses_;
  QTimer refresh_;
  std::size_t shownFace_ = 0;
  std::size_t shownLog_ = 0;
  bool loading_ = false;
  display::LineSettings settings_;
  PortNameSource ports_;
  std::unique_ptr<display::ByteSource> chosen_;  // first to go: its port calls back into the window
};
