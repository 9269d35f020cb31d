// The serial port component: settings, send rules, the cluster rule and the cluster queue.
// Standard C++ only; the device, the clock, the hand-off to the GUI thread and the settings
// store are interfaces, so the same rules run over a Linux tty, a Win32 handle or a fake line.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "serial/core/LineCodes.h"
#include "serial/core/PortState.h"
#include "serial/core/SettingsStore.h"

namespace serial {

class Device;         // Device.h: one open line (Linux tty, Win32 handle, or a fake in tests)
class DeviceFactory;  // Device.h: opens a Device by port name
class Clock;          // Clock.h: millisecond tick count (modulo 2^32)
class HandOff;        // HandOff.h: runs a function on the GUI thread
class SettingsStore;  // SettingsStore.h: the 27 saved values as text
struct LineSettings;  // Device.h: what the line is set to

}  // namespace serial

class TSerialPort {
 public:
  TSerialPort(std::unique_ptr<serial::DeviceFactory> devices, serial::Clock& clock,
              serial::HandOff& handOff, serial::SettingsStore& store);
  ~TSerialPort();
  TSerialPort(const TSerialPort&) = delete;
  TSerialPort& operator=(const TSerialPort&) = delete;

  // Settings. A setter given the value the property holds does nothing. Defaults are in
  // Defaults.h. "At once" means: while the port is open the line is set again there and then;
  // a setting the driver refuses leaves the line as it was and the property as set. The values
  // the 27 saved settings take from a store are not capped (SettingsCodec.h).

  // The port's name: "COMn", a name under /dev or a device path on Linux (PortName.h), "COMn"
  // or a device name on Windows. Compared exactly; a change while open closes the port and
  // opens the new one.
  const std::string& CommPort() const;
  void SetCommPort(const std::string& v);
  // Bits per second, any value the driver takes (Linux refuses 0). At once; with XTOAuto on, it
  // also sets both character times from the baud rate.
  uint32_t BaudRate() const;
  void SetBaudRate(uint32_t v);
  // 5 to 8 (Windows also takes 4). At once.
  uint8_t DataBits() const;
  void SetDataBits(uint8_t v);
  // One, one and a half or two (LineCodes.h); Linux refuses one and a half. At once.
  serial::StopBits StopBits() const;
  void SetStopBits(serial::StopBits v);
  // None, odd, even, mark or space (LineCodes.h). At once.
  serial::Parity ParityType() const;
  void SetParityType(serial::Parity v);
  // DCB flag bits (LineCodes.h), usually none, XON/XOFF, RTS/CTS or DSR/DTR; Linux refuses the
  // DSR/DTR handshake. At once.
  serial::Flow FlowControl() const;
  void SetFlowControl(serial::Flow v);
  // When on, a byte received with a parity error arrives as ParityErrorChar. At once.
  bool ParityErrorReplacement() const;
  void SetParityErrorReplacement(bool v);
  char ParityErrorChar() const;
  void SetParityErrorChar(char v);
  // When on, received 0 bytes are dropped before they reach a cluster. At once.
  bool StripNullChars() const;
  void SetStripNullChars(bool v);
  // The driver's event character (Windows; Linux has none). At once.
  char EventChar() const;
  void SetEventChar(char v);
  // The characters of XON/XOFF flow control. At once.
  char XONChar() const;
  void SetXONChar(char v);
  char XOFFChar() const;
  void SetXOFFChar(char v);
  // XON and XOFF limits in percent of RxQueueSize, 0 to 100 (a larger value is set as 100).
  // At once.
  uint8_t XONLimDiv() const;
  void SetXONLimDiv(uint8_t v);
  uint8_t XOFFLimDiv() const;
  void SetXOFFLimDiv(uint8_t v);
  // The driver queue sizes asked for at the next setting of the line, in bytes (Windows; Linux
  // keeps its own).
  uint16_t RxQueueSize() const;
  void SetRxQueueSize(uint16_t v);
  uint16_t TxQueueSize() const;
  void SetTxQueueSize(uint16_t v);
  // Bytes at which a cluster closes (0: whatever the worker finds at a look). From the
  // worker's next look at the line.
  uint16_t ClusterSize() const;
  void SetClusterSize(uint16_t v);
  // The quiet-line time that closes a cluster of n bytes: n * RTOCharDelayTime microseconds
  // plus RTOExtraDelayTime milliseconds (LinkRules.h). From the worker's next look.
  uint32_t RTOCharDelayTime() const;
  void SetRTOCharDelayTime(uint32_t v);
  uint16_t RTOExtraDelayTime() const;
  void SetRTOExtraDelayTime(uint16_t v);
  // The time-out of a send of n bytes: n * WTOCharDelayTime microseconds plus
  // WTOExtraDelayTime milliseconds, from the next Send. Like a line setting, a change also sets
  // the open line again at once.
  uint32_t WTOCharDelayTime() const;
  void SetWTOCharDelayTime(uint32_t v);
  uint16_t WTOExtraDelayTime() const;
  void SetWTOExtraDelayTime(uint16_t v);
  // When on, both character times follow BaudRate (LinkRules.h's table): switching it on sets
  // them at once, and so does each change of BaudRate.
  bool XTOAuto() const;
  void SetXTOAuto(bool v);
  // The control lines. At once while open; a line that has none (a pseudo-terminal) is told
  // by a kControlRefused event and the property keeps the request. Every open raises DTR, then
  // RTS, and sets both true, except a line set here while the port was open earlier in the run:
  // that one is lowered again at once after the open, so the operator's choice holds across
  // reopening. While the flow control makes a line a handshake line (LineCodes.h: RtsHandshake,
  // DtrHandshake) the driver has the say.
  bool RTSState() const;
  void SetRTSState(bool v);
  bool DTRState() const;
  void SetDTRState(bool v);
  // Whether a break is held on the transmit line. At once while open. Closing or losing the
  // port releases it, an open starts without one, and a loaded 1 holds none.
  bool BREAKState() const;
  void SetBREAKState(bool v);
  // Holds a break for ms milliseconds of the component's clock, then releases it and raises
  // kBreakEnded; BREAKState reads true meanwhile. A send made meanwhile waits for the end, its
  // time-out counted from then. False (and nothing done) when the port is not open or a break
  // is already held; false with kBreakRefused when the line carries no break.
  bool SendBreak(uint32_t ms);
  // The status lines at the worker's last look (it looks with its line checks), each change
  // raising kModemChanged; known is false while closed and on a line that cannot tell.
  const serial::ModemStatus& ModemLines() const;
  // Whether the open line refused the last switch of that control line.
  bool ControlRefused(serial::ControlLine line) const;
  // Whether the open line carried no break at the last request.
  bool BreakRefused() const;
  // 0 to 255, kept and saved for the program; the link does not use it.
  uint8_t ErrorNoise() const;
  void SetErrorNoise(uint8_t v);
  // Not saved. Set, it closes the bytes gathered so far as a cluster at the worker's next look
  // and falls back to false.
  bool ReadRequest() const;
  void SetReadRequest(bool v);
  // Opens (true) or closes (false) the port; an open that fails leaves it false. It reads true
  // only while the port is open, and false ends the watch for a lost device too.
  bool Active() const;
  void SetActive(bool v);
  // The start-up's opening of the saved port: as SetActive(true), except that a bare pty number
  // is not opened (yesterday's /dev/pts/3 is someone else's today); the state then says so.
  void OpenSaved();

  // The port's state, why it is not open, and the parts of the last request that the open line
  // refused (kNone when it took the last request).
  serial::PortState State() const;
  const serial::OpenFailure& Failure() const;
  serial::Refused Refusal() const;
  // What the open line carries: the last request it took since it opened, with the rate, data
  // bits, parity and stop bits its driver reports (CarriedLine.h); nullptr when closed or while
  // it has taken none. The properties, and so the saved values, stay as asked.
  const serial::LineSettings* CarriedLine() const;
  // Whether that line has no framing (a pseudo-terminal): its frame shows as 8N1.
  bool NoFraming() const;
  // Whether the port's name is watched for its device to come back: after a loss, or after an
  // open that found no device. It is then opened with the same settings.
  bool Watching() const;
  // The device the port had, recorded when the operator's choice opened it (or when a name absent
  // then appeared): after a loss only that device is opened again.
  const serial::DeviceId& RecordedDevice() const;
  // What holds the watched name instead of that device (kind kAbsent when nothing does).
  const serial::DeviceId& OtherDevice() const;
  // Where the port is open for this run when its USB adapter came back under another name
  // ("/dev/ttyUSB1"); empty otherwise. CommPort, and so the saved name, stays as chosen.
  const std::string& MovedTo() const;

  bool SendInProgress() const;

  // Starts writing its own copy of bytes and returns at once; dropped when empty, when the
  // port is not open, or while a write is under way, and the answer says which. A later
  // failure or time-out of the write is told by an event carrying tag.
  serial::SendBlock Send(std::string_view bytes, int64_t tag = 0);

  // Cluster queue, GUI thread only.
  int32_t NextClusterSize() const;
  int32_t NextClusterErrorState() const;
  std::string TakeNextCluster();

  // Raised on the GUI thread once for each cluster, right after it is queued.
  std::function<void(TSerialPort* sender)> OnRxClusterEvent;

  // Raised on the GUI thread once for each change of the port's state, refusal or failed write,
  // after the change.
  std::function<void(TSerialPort* sender, const serial::PortEvent& event)> OnPortEvent;

  // The saved settings, by key path ("Software\\Tovik") and section ("Tovik").
  void LoadSettings(const std::string& keyPath, const std::string& section);
  // False when the store refused them; what it held before stays whole.
  bool SaveSettings(const std::string& keyPath, const std::string& section);
  // Where they are kept, for the operator; empty when the store does not say.
  std::string SettingsPlace(const std::string& keyPath, const std::string& section) const;
  // What the last LoadSettings found of a damaged store, and where its copy was kept.
  serial::StoreDamage SettingsDamage() const;

 protected:
  // Closes the port and ends the worker; a derived class whose members the worker uses calls
  // it first in its destructor. Safe to call more than once.
  void Shutdown();

 private:
  struct Impl;
  std::unique_ptr<Impl> d;
};
