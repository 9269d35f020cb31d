/*
 * Keeps the lamps, the DTR and RTS switches and the break button in step with one serial port.
 * Port events update the stored status, the lamp pulses and the change tally; Refresh then redraws
 * from the port itself. Clicks drive the port and end in Refresh too, so the row shows the state
 * the port holds, not the one clicked. Two single-shot timers put out lamps whose pulse ends and
 * write summed changes when they fall due. Until Attach gives a port, clicks and Refresh do
 * nothing.
 */
#include "serial/ControlLinesPanel.h"

#include <QTimer>
#include <algorithm>
#include <chrono>

#include "common/ErrorBox.h"
#include "common/QtText.h"
#include "serial/BreakLength.h"
#include "serial/PortWords.h"
#include "serial/core/SerialPort.h"

namespace {

int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// A timer for a moment on the same clock, a millisecond past it so that it has come.
void StartFor(QTimer* timer, std::optional<int64_t> at, int64_t now) {
  // A moment 200 ms ahead gives 201; one already past gives 1, never a negative interval.
  if (at)
    timer->start(int(std::max<int64_t>(0, *at - now)) + 1);
  else
    timer->stop();
}

}  // namespace

ControlLinesPanel::ControlLinesPanel(QWidget* parent)
    : QWidget(parent), unlight_(new QTimer(this)), summing_(new QTimer(this)) {
  setupUi(this);
  // The order must match serial::ModemLine(i), by which ShowLamps picks the line for each lamp.
  lamps_ = {CtsLamp, DsrLamp, DcdLamp, RiLamp};
  // Saved before the first ShowBreakLength, which overwrites both tooltips while the length is
  // bad.
  lengthTip_ = BreakLength->toolTip();
  breakTip_ = BreakBtn->toolTip();
  unlight_->setSingleShot(true);
  summing_->setSingleShot(true);
  connect(unlight_, &QTimer::timeout, this, [this] { ShowLamps(); });
  connect(summing_, &QTimer::timeout, this, [this] { Guarded([this] { WriteChanges(false); }); });
  // clicked, not toggled: the setChecked calls in Refresh then do not come back as operator clicks
  // and drive the port again.
  connect(DtrSwitch, &QCheckBox::clicked, this, [this] { Guarded([this] { DtrSwitchClick(); }); });
  connect(RtsSwitch, &QCheckBox::clicked, this, [this] { Guarded([this] { RtsSwitchClick(); }); });
  connect(BreakBtn, &QPushButton::clicked, this, [this] { Guarded([this] { BreakBtnClick(); }); });
  connect(BreakLength, &QLineEdit::textChanged, this, [this] { Guarded([this] { Refresh(); }); });
}

void ControlLinesPanel::Attach(TSerialPort* port,
                               std::function<void(const std::string&)> portLine) {
  port_ = port;
  portLine_ = std::move(portLine);
  // Takes the status as it is now, so that the lamps need not wait for the first change event.
  modem_ = port_ ? port_->ModemLines() : serial::ModemStatus{};
  Refresh();
}

void ControlLinesPanel::PortEvent(const serial::PortEvent& event) {
  if (event.kind == serial::PortEvent::kModemChanged) {
    modem_ = event.modem;
    pulses_.Look(event.modem, NowMs());
    tally_.Add(event.modem);
    WriteChanges(false);
  }
  if (event.kind == serial::PortEvent::kClosed || event.kind == serial::PortEvent::kLost) {
    modem_ = {};
    // The port has ended, so pending changes go out now without waiting for the summing interval.
    WriteChanges(true);
  }
  Refresh();
}

void ControlLinesPanel::Refresh() {
  if (!port_) return;
  const bool open = port_->State() == serial::PortState::kOpen;
  const serial::Flow flow = port_->FlowControl();
  // A line that flow control drives is locked, and its tooltip says why; the box still shows the
  // line's state.
  auto follow = [&](QCheckBox* box, serial::ControlLine line, bool on, bool owned) {
    box->setChecked(on);
    box->setEnabled(!owned);
    box->setToolTip(owned ? FromCp1250(serial::OwnedByFlowWords(line)) : QString());
  };
  follow(DtrSwitch, serial::ControlLine::kDtr, port_->DTRState(), flow.DtrHandshake());
  follow(RtsSwitch, serial::ControlLine::kRts, port_->RTSState(), flow.RtsHandshake());
  ShowBreakLength(open);
  ShowLamps();
}

void ControlLinesPanel::DtrSwitchClick() {
  Switch(serial::ControlLine::kDtr, DtrSwitch->isChecked());
}

void ControlLinesPanel::RtsSwitchClick() {
  Switch(serial::ControlLine::kRts, RtsSwitch->isChecked());
}

void ControlLinesPanel::Switch(serial::ControlLine line, bool on) {
  if (!port_) return;
  // Written before the port is driven, so that the operator's action stands ahead of whatever the
  // port answers.
  portLine_(serial::SwitchWords(line, on));
  if (line == serial::ControlLine::kDtr)
    port_->SetDTRState(on);
  else
    port_->SetRTSState(on);
  // Reads the state back: if the port did not take the change, the switch returns to what the port
  // holds.
  Refresh();
}

void ControlLinesPanel::BreakBtnClick() {
  if (!port_) return;
  const std::optional<uint32_t> ms = serial::ReadBreakLength(ToCp1250(BreakLength->text()));
  // The break is announced only when the port accepted it.
  if (ms && port_->SendBreak(*ms)) portLine_(serial::BreakWords(*ms));
  Refresh();
}

// A length that is no length stays as typed, marked, and says why; the break waits for a good one.
void ControlLinesPanel::ShowBreakLength(bool open) {
  const bool good = serial::ReadBreakLength(ToCp1250(BreakLength->text())).has_value();
  const QString why = good ? QString() : FromCp1250(serial::BreakLengthRefusedWords());
  BreakLength->setToolTip(good ? lengthTip_ : why);
  BreakLength->setStyleSheet(good ? QString() : QStringLiteral("background: #ffd0d0"));
  BreakBtn->setToolTip(good ? breakTip_ : why);
  // Disabled while a break is running, so a second cannot be started over it. port_ is not null
  // here, as Refresh, the only caller, has checked it.
  BreakBtn->setEnabled(open && good && !port_->BREAKState());
}

// Lit reads as on without colour too: the lamp's text is marked and its tooltip says it.
void ControlLinesPanel::ShowLamps() {
  // One reading of the clock serves all lamps and the timer; with separate readings a pulse could
  // end between them and leave its lamp lit with no timer set.
  const int64_t now = NowMs();
  for (size_t i = 0; i < serial::kModemLineCount; ++i) {
    const auto line = serial::ModemLine(i);
    const bool lit = pulses_.Lit(line, modem_, now);
    const QString name = QString::fromLatin1(serial::ModemLineName(line));
    QLabel* lamp = lamps_[i];
    lamp->setText(!modem_.known ? name + QStringLiteral(" ?")
                  : lit         ? QStringLiteral("\u25CF ") + name
                                : QStringLiteral("\u25CB ") + name);
    lamp->setStyleSheet(lit ? QStringLiteral("background: #2e9d3a; color: white; font-weight: bold")
                            : QString());
    lamp->setEnabled(modem_.known);
    lamp->setToolTip(FromCp1250(serial::LampWords(line, modem_)));
  }
  StartFor(unlight_, pulses_.NextEnd(now), now);
}

void ControlLinesPanel::WriteChanges(bool portEnded) {
  const int64_t now = NowMs();
  for (const std::string& line : tally_.Due(now, portEnded)) portLine_(line);
  // Set anew after the flush: to the due time if changes are still held back, stopped if nothing
  // is pending.
  StartFor(summing_, tally_.DueAt(), now);
}
