// TSerialPort's published properties: what each reads, and what each change sets going.
#include "serial/core/SerialPort.h"

#include <algorithm>
#include <mutex>

#include "serial/core/SerialPortImpl.h"

const std::string& TSerialPort::CommPort() const {
  return d->s.commPort;
}
// Does nothing when the name is unchanged, so an open port is not dropped for a repeat. Close runs
// even when the port is not open, which also ends a watch still kept for the old name.
void TSerialPort::SetCommPort(const std::string& v) {
  if (d->s.commPort == v) return;
  // Read before Close, because an open port no longer reads as active once closed, and the
  // reopening below would then be skipped.
  bool reopen = d->s.active;
  d->Close();
  d->s.commPort = v;
  // The recorded device belongs to the old name; kept, it would tie the new name to the wrong
  // device after a loss.
  d->recorded = {};
  if (reopen) d->Open();
}

uint32_t TSerialPort::BaudRate() const {
  return d->s.baudRate;
}
// Stores the rate first, then derives the character times from it, then sets the line. In that
// order one request carries both the new rate and the new write time-out.
void TSerialPort::SetBaudRate(uint32_t v) {
  if (!d->Change(d->s.baudRate, v)) return;
  if (d->s.xtoAuto) d->DeriveCharTimes();
  d->ApplyLine();
}

uint8_t TSerialPort::DataBits() const {
  return d->s.dataBits;
}
// ChangeLine stores and publishes the value before it asks the line for it, so a refused value
// still stands as the property. An equal value returns early and sends the line no request.
void TSerialPort::SetDataBits(uint8_t v) {
  d->ChangeLine(d->s.dataBits, v);
}
serial::StopBits TSerialPort::StopBits() const {
  return d->s.stopBits;
}
void TSerialPort::SetStopBits(serial::StopBits v) {
  d->ChangeLine(d->s.stopBits, v);
}
serial::Parity TSerialPort::ParityType() const {
  return d->s.parityType;
}
void TSerialPort::SetParityType(serial::Parity v) {
  d->ChangeLine(d->s.parityType, v);
}
serial::Flow TSerialPort::FlowControl() const {
  return d->s.flowControl;
}
void TSerialPort::SetFlowControl(serial::Flow v) {
  d->ChangeLine(d->s.flowControl, v);
}
bool TSerialPort::ParityErrorReplacement() const {
  return d->s.parityErrorReplacement;
}
void TSerialPort::SetParityErrorReplacement(bool v) {
  d->ChangeLine(d->s.parityErrorReplacement, v);
}
char TSerialPort::ParityErrorChar() const {
  return d->s.parityErrorChar;
}
void TSerialPort::SetParityErrorChar(char v) {
  d->ChangeLine(d->s.parityErrorChar, v);
}
bool TSerialPort::StripNullChars() const {
  return d->s.stripNullChars;
}
void TSerialPort::SetStripNullChars(bool v) {
  d->ChangeLine(d->s.stripNullChars, v);
}
char TSerialPort::EventChar() const {
  return d->s.eventChar;
}
void TSerialPort::SetEventChar(char v) {
  d->ChangeLine(d->s.eventChar, v);
}
char TSerialPort::XONChar() const {
  return d->s.xonChar;
}
void TSerialPort::SetXONChar(char v) {
  d->ChangeLine(d->s.xonChar, v);
}
char TSerialPort::XOFFChar() const {
  return d->s.xoffChar;
}
void TSerialPort::SetXOFFChar(char v) {
  d->ChangeLine(d->s.xoffChar, v);
}
uint8_t TSerialPort::XONLimDiv() const {
  return d->s.xonLimDiv;
}
void TSerialPort::SetXONLimDiv(uint8_t v) {
  // Capped before the comparison: 150 becomes 100, and if the property already holds 100 the line
  // is not set again.
  d->ChangeLine(d->s.xonLimDiv, std::min<uint8_t>(v, 100));
}
uint8_t TSerialPort::XOFFLimDiv() const {
  return d->s.xoffLimDiv;
}
void TSerialPort::SetXOFFLimDiv(uint8_t v) {
  d->ChangeLine(d->s.xoffLimDiv, std::min<uint8_t>(v, 100));
}
uint16_t TSerialPort::RxQueueSize() const {
  return d->s.rxQueueSize;
}
// Change without ApplyLine: the new size is published, but an open line is not set again for it
// and takes it with the next request that sets the line.
void TSerialPort::SetRxQueueSize(uint16_t v) {
  d->Change(d->s.rxQueueSize, v);
}
uint16_t TSerialPort::TxQueueSize() const {
  return d->s.txQueueSize;
}
void TSerialPort::SetTxQueueSize(uint16_t v) {
  d->Change(d->s.txQueueSize, v);
}
uint16_t TSerialPort::ClusterSize() const {
  return d->s.clusterSize;
}
void TSerialPort::SetClusterSize(uint16_t v) {
  d->Change(d->s.clusterSize, v);
}
uint32_t TSerialPort::RTOCharDelayTime() const {
  return d->s.rtoCharDelayTime;
}
// The worker times clusters from the published settings, so publishing is enough and the line
// itself is left alone.
void TSerialPort::SetRTOCharDelayTime(uint32_t v) {
  d->Change(d->s.rtoCharDelayTime, v);
}
uint16_t TSerialPort::RTOExtraDelayTime() const {
  return d->s.rtoExtraDelayTime;
}
void TSerialPort::SetRTOExtraDelayTime(uint16_t v) {
  d->Change(d->s.rtoExtraDelayTime, v);
}
uint32_t TSerialPort::WTOCharDelayTime() const {
  return d->s.wtoCharDelayTime;
}
// Unlike the read delays, the write delays go through ApplyLine, since the request to the line
// depends on them.
void TSerialPort::SetWTOCharDelayTime(uint32_t v) {
  d->ChangeLine(d->s.wtoCharDelayTime, v);
}
uint16_t TSerialPort::WTOExtraDelayTime() const {
  return d->s.wtoExtraDelayTime;
}
void TSerialPort::SetWTOExtraDelayTime(uint16_t v) {
  d->ChangeLine(d->s.wtoExtraDelayTime, v);
}
bool TSerialPort::XTOAuto() const {
  return d->s.xtoAuto;
}
void TSerialPort::SetXTOAuto(bool v) {
  // Change is true only for a real switch, and the test of v limits the derivation to switching
  // on. Switching off leaves both times as they last stood, free to be set by hand.
  if (d->Change(d->s.xtoAuto, v) && v) d->DeriveCharTimes();
}

bool TSerialPort::RTSState() const {
  return d->s.rtsState;
}
void TSerialPort::SetRTSState(bool v) {
  d->SwitchControl(serial::ControlLine::kRts, v);
}
bool TSerialPort::DTRState() const {
  return d->s.dtrState;
}
void TSerialPort::SetDTRState(bool v) {
  d->SwitchControl(serial::ControlLine::kDtr, v);
}
bool TSerialPort::BREAKState() const {
  return d->s.breakState;
}
void TSerialPort::SetBREAKState(bool v) {
  // The flag is shared with the worker, hence the lock. It is cleared ahead of the comparison
  // below, so a false clears it even when breakState already reads false.
  if (!v) {
    std::lock_guard lk(d->mu);
    d->breakHeld = false;
  }
  // The device is touched only for a real change on an open port: a repeated true sends no second
  // request, and while closed the value is just stored. Testing active first also keeps the device
  // pointer from being used when no line is open.
  if (d->Change(d->s.breakState, v) && d->s.active) d->device->SetBreak(v);
}
const serial::ModemStatus& TSerialPort::ModemLines() const {
  return d->modem;
}
bool TSerialPort::ControlRefused(serial::ControlLine line) const {
  // The enum value is the index into an array of two, so a further control line would need a
  // longer array.
  return d->controlRefused[size_t(line)];
}
bool TSerialPort::BreakRefused() const {
  return d->breakRefused;
}
uint8_t TSerialPort::ErrorNoise() const {
  return d->s.errorNoise;
}
void TSerialPort::SetErrorNoise(uint8_t v) {
  // Stored without Publish, as neither the worker nor the line reads it.
  d->s.errorNoise = v;
}
bool TSerialPort::ReadRequest() const {
  return d->readRequest;
}
void TSerialPort::SetReadRequest(bool v) {
  d->readRequest = v;
}

bool TSerialPort::Active() const {
  return d->s.active;
}
void TSerialPort::SetActive(bool v) {
  // False reaches Close whatever the state, because a watch can be running while the port is not
  // active. True on an open port is ignored, so the line is not interrupted.
  if (!v)
    d->Close();
  else if (!d->s.active)
    d->Open();
}

serial::PortState TSerialPort::State() const {
  return d->state;
}
const serial::OpenFailure& TSerialPort::Failure() const {
  return d->failure;
}
serial::Refused TSerialPort::Refusal() const {
  return d->refused;
}
const serial::LineSettings* TSerialPort::CarriedLine() const {
  // Points into the port's own state, so it holds only until the port closes or the carried line
  // changes; copy the settings to keep them.
  return d->carried ? &*d->carried : nullptr;
}
bool TSerialPort::NoFraming() const {
  // The flag counts only together with a carried line, so a value left from an earlier opening
  // does not show.
  return d->carried && d->noFraming;
}
bool TSerialPort::Watching() const {
  return d->watch.On();
}
const serial::DeviceId& TSerialPort::RecordedDevice() const {
  return d->recorded;
}
const serial::DeviceId& TSerialPort::OtherDevice() const {
  return d->watch.Other();
}
const std::string& TSerialPort::MovedTo() const {
  return d->movedTo;
}

bool TSerialPort::SendInProgress() const {
  return d->sendInProgress;
}
