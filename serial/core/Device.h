// The device back end under the link's rules: one open line and the factory that opens it.
// Kept small and OS-neutral so a Win32 back end can stand beside the Linux one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "serial/core/Defaults.h"
#include "serial/core/DeviceIdentity.h"
#include "serial/core/LineErrors.h"
#include "serial/core/ModemLines.h"
#include "serial/core/PortState.h"

namespace serial {

// What the line is set to, made from the port's settings (SerialPort.h describes each).
struct LineSettings {
  uint32_t baudRate = defaults::kBaudRate;
  uint8_t dataBits = defaults::kDataBits;
  StopBits stopBits = defaults::kStopBits;
  Parity parityType = defaults::kParityType;
  Flow flowControl = defaults::kFlowControl;
  bool parityErrorReplacement = defaults::kParityErrorReplacement;
  char parityErrorChar = defaults::kParityErrorChar;
  bool stripNullChars = defaults::kStripNullChars;
  char eventChar = defaults::kEventChar;
  char xonChar = defaults::kXonChar;
  char xoffChar = defaults::kXoffChar;
  uint32_t xonLimit = 0;  // bytes, from RxQueueSize and XONLimDiv
  uint32_t xoffLimit = 0;
  uint16_t rxQueueSize = defaults::kRxQueueSize;
  uint16_t txQueueSize = defaults::kTxQueueSize;
  bool operator==(const LineSettings&) const = default;
};

// What the driver says the line carries, read back after it took a request: a driver may fall
// back to a rate it can do, or keep a frame of its own, without refusing.
struct LineReport {
  uint32_t baudRate = 0;
  uint8_t dataBits = 8;
  Parity parityType = Parity::kNone;
  StopBits stopBits = StopBits::kOne;
  // A pseudo-terminal: no bits on a wire, so its frame says nothing.
  bool noFraming = false;
};

struct LineCheck {
  uint32_t errorFlags = 0;  // since the previous check
  size_t waiting = 0;       // bytes still in the driver's receive queue
  bool gone = false;        // the device has disappeared
};

// The modem status lines at one look, with the driver's change counts where it keeps them.
struct ModemReading {
  std::array<bool, kModemLineCount> on{};
  bool haveCounts = false;
  ModemCounts counts{};
};

struct IoResult {
  size_t bytes = 0;
  bool gone = false;    // the device has disappeared
  bool failed = false;  // any other failure
};

enum WaitFlags : unsigned {
  kWaitTimeout = 0,
  kWaitReadable = 1,
  kWaitWritable = 2,
  kWaitWoken = 4,
  kWaitHangUp = 8,
};

// Called from the GUI thread (line settings, modem lines) and the worker (the rest) at the same
// time; Wake from any thread; Purge only by the last holder, when no other thread uses it.
class Device {
 public:
  virtual ~Device() = default;
  // False when the driver refuses; the line then keeps its previous settings.
  virtual bool ApplyLineSettings(const LineSettings& s) = 0;
  // The part of s that this system can never put on the wire, if any; a refusal without one
  // was the driver's.
  virtual Refused CannotDo(const LineSettings&) const { return Refused::kNone; }
  // What the driver reports the line carries; false when it cannot tell. GUI thread, after a
  // request the line took.
  virtual bool ReportLine(LineReport&) { return false; }
  // False when the line has no such control line (a pseudo-terminal); the port stays open.
  virtual bool SetDTR(bool on) = 0;
  virtual bool SetRTS(bool on) = 0;
  // False when the line carries no break (a pseudo-terminal takes the request and sends none).
  virtual bool SetBreak(bool on) = 0;
  // The status lines now; false when the driver cannot tell (a pseudo-terminal). Worker only,
  // at its line checks.
  virtual bool ReadModem(ModemReading&) { return false; }
  // Error flags since the previous check and the bytes waiting in the driver.
  virtual LineCheck Check() = 0;
  // Never blocks; appends what it read to out (parity marks resolved, so out may grow by less
  // than bytes, the count taken from the driver); bytes 0 when nothing is waiting.
  virtual IoResult Read(std::string& out, size_t max) = 0;
  // Never blocks; writes what the driver takes now.
  virtual IoResult Write(const char* data, size_t n) = 0;
  // Discards both driver queues.
  virtual void Purge() = 0;
  // Until readable (or writable when asked), woken, hung up, or timeoutMs passed.
  virtual unsigned Wait(uint32_t timeoutMs, bool wantWritable) = 0;
  virtual void Wake() = 0;
};

class DeviceFactory {
 public:
  virtual ~DeviceFactory() = default;
  // nullptr when the port cannot be opened (missing, not a terminal, held by another); why
  // then says which. The line is raw and ignores the modem-status lines.
  virtual std::unique_ptr<Device> Open(const std::string& portName, OpenFailure& why) = 0;
  std::unique_ptr<Device> Open(const std::string& portName) {
    OpenFailure ignored;
    return Open(portName, ignored);
  }
  // Whether something by that name is there to be tried; cheap, never opens anything.
  virtual bool Present(const std::string&) { return true; }
  // What the name leads to now; called from the worker while it watches for a device to come
  // back, so it must be cheap and never open anything. Without identities: present or not.
  virtual DeviceId Identify(const std::string& portName) {
    DeviceId id;
    id.kind = Present(portName) ? DeviceId::Kind::kUnknown : DeviceId::Kind::kAbsent;
    return id;
  }
  // The time as this system stamps a node it makes now, to tell later whether a node was made
  // after a moment; 0 where it cannot tell.
  virtual int64_t NodeTimeNs() { return 0; }
  // The port name under which the USB adapter port id is now, when another name than before
  // ("/dev/ttyUSB1"); empty when it is nowhere or the system cannot tell.
  virtual std::string FindMoved(const DeviceId&) { return {}; }
  // As Open, but only when accept takes what the name leads to (found, as Identify tells it),
  // looked at before anything of it is opened; what it refuses fails as kOtherDevice.
  using Accept = std::function<bool(const DeviceId&)>;
  virtual std::unique_ptr<Device> OpenChecked(const std::string& portName, const Accept& accept,
                                              OpenFailure& why, DeviceId& found) {
    found = Identify(portName);
    if (accept && !accept(found)) {
      why = {};
      why.fault = OpenFault::kOtherDevice;
      why.path = found.path.empty() ? portName : found.path;
      return nullptr;
    }
    return Open(portName, why);
  }
};

// The platform's real back end.
std::unique_ptr<DeviceFactory> MakeSystemDeviceFactory();

}  // namespace serial
