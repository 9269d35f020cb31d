// The serial port component: settings, send rules, the cluster rule and the cluster queue.
// Standard C++ only; the device, the clock, the hand-off to the GUI thread and the settings
// store are interfaces, so the same rules run over a POSIX tty, a Win32 handle or a fake line.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace serial {

class Device;         // Device.h: one open line (POSIX tty, Win32 handle, or a fake in tests)
class DeviceFactory;  // Device.h: opens a Device by port name
class Clock;          // Clock.h: millisecond tick count (modulo 2^32) and sleeping
class HandOff;        // HandOff.h: runs a function on the GUI thread
class SettingsStore;  // SettingsStore.h: the 27 saved values as text

}  // namespace serial

// Flow-control codes: bits of the Windows DCB flag word.
enum : int32_t {
  kFlowNone = 0,
  kFlowXonXoff = 0x0380,
  kFlowRtsCts = 0x2004,
  kFlowDsrDtr = 0x0028,
};

class TSerialPort {
 public:
  TSerialPort(std::unique_ptr<serial::DeviceFactory> devices, serial::Clock& clock,
              serial::HandOff& handOff, serial::SettingsStore& store);
  ~TSerialPort();
  TSerialPort(const TSerialPort&) = delete;
  TSerialPort& operator=(const TSerialPort&) = delete;

  // Settings. A setter given the value the property holds does nothing.
  const std::string& CommPort() const;
  void SetCommPort(const std::string& v);
  uint32_t BaudRate() const;
  void SetBaudRate(uint32_t v);
  uint8_t DataBits() const;
  void SetDataBits(uint8_t v);
  uint8_t StopBits() const;
  void SetStopBits(uint8_t v);
  uint8_t ParityType() const;
  void SetParityType(uint8_t v);
  int32_t FlowControl() const;
  void SetFlowControl(int32_t v);
  bool ParityErrorReplacement() const;
  void SetParityErrorReplacement(bool v);
  char ParityErrorChar() const;
  void SetParityErrorChar(char v);
  bool StripNullChars() const;
  void SetStripNullChars(bool v);
  char EventChar() const;
  void SetEventChar(char v);
  char XONChar() const;
  void SetXONChar(char v);
  char XOFFChar() const;
  void SetXOFFChar(char v);
  uint8_t XONLimDiv() const;
  void SetXONLimDiv(uint8_t v);
  uint8_t XOFFLimDiv() const;
  void SetXOFFLimDiv(uint8_t v);
  uint16_t RxQueueSize() const;
  void SetRxQueueSize(uint16_t v);
  uint16_t TxQueueSize() const;
  void SetTxQueueSize(uint16_t v);
  uint16_t ClusterSize() const;
  void SetClusterSize(uint16_t v);
  uint32_t RTOCharDelayTime() const;
  void SetRTOCharDelayTime(uint32_t v);
  uint16_t RTOExtraDelayTime() const;
  void SetRTOExtraDelayTime(uint16_t v);
  uint32_t WTOCharDelayTime() const;
  void SetWTOCharDelayTime(uint32_t v);
  uint16_t WTOExtraDelayTime() const;
  void SetWTOExtraDelayTime(uint16_t v);
  bool XTOAuto() const;
  void SetXTOAuto(bool v);
  bool RTSState() const;
  void SetRTSState(bool v);
  bool DTRState() const;
  void SetDTRState(bool v);
  bool BREAKState() const;
  void SetBREAKState(bool v);
  uint8_t ErrorNoise() const;
  void SetErrorNoise(uint8_t v);
  bool ReadRequest() const;
  void SetReadRequest(bool v);
  bool Active() const;
  void SetActive(bool v);

  bool SendInProgress() const;

  // Starts writing its own copy of bytes and returns at once; dropped when empty, when the
  // port is closed, or while a write is under way.
  void Send(std::string_view bytes);

  // Cluster queue, GUI thread only.
  int32_t NextClusterSize() const;
  int32_t NextClusterErrorState() const;
  std::string TakeNextCluster();

  // Raised on the GUI thread once for each cluster, right after it is queued.
  std::function<void(TSerialPort* sender)> OnRxClusterEvent;

  // The saved settings, by key path ("Software\\Tovik") and section ("Tovik").
  void LoadSettings(const std::string& keyPath, const std::string& section);
  void SaveSettings(const std::string& keyPath, const std::string& section);

 protected:
  // Closes the port and ends the worker; a derived class whose members the worker uses calls
  // it first in its destructor. Safe to call more than once.
  void Shutdown();

 private:
  struct Impl;
  std::unique_ptr<Impl> d;
};
