// The main window's row for the port's control and status lines: lamps for CTS, DSR, DCD and
// RI, switches for DTR and RTS, and a timed break.
#pragma once

#include <QWidget>

#include <array>
#include <functional>
#include <string>

#include "serial/LampPulses.h"
#include "serial/ModemTally.h"
#include "serial/core/PortState.h"
#include "ui_ControlLinesPanel.h"

class QLabel;
class QTimer;
class TSerialPort;

class ControlLinesPanel : public QWidget, public Ui::ControlLinesPanel {
  Q_OBJECT

 public:
  explicit ControlLinesPanel(QWidget* parent = nullptr);

  // port: the port the row shows and drives; portLine: where its port lines go (cp1250 words).
  void Attach(TSerialPort* port, std::function<void(const std::string&)> portLine);
  // Every event of the port, after the port has changed.
  void PortEvent(const serial::PortEvent& event);
  // The switches and the break follow the port's state and flow control.
  void Refresh();

 private:
  void DtrSwitchClick();
  void RtsSwitchClick();
  void BreakBtnClick();
  void Switch(serial::ControlLine line, bool on);
  void ShowBreakLength(bool open);
  void ShowLamps();
  void WriteChanges(bool portEnded);

  TSerialPort* port_ = nullptr;
  std::function<void(const std::string&)> portLine_;
  std::array<QLabel*, serial::kModemLineCount> lamps_{};
  // The status lines as the port's last look found them.
  serial::ModemStatus modem_;
  serial::LampPulses pulses_;
  // The designed tooltips, while the length is good.
  QString lengthTip_, breakTip_;
  QTimer* unlight_;
  QTimer* summing_;
  serial::ModemTally tally_;
};
