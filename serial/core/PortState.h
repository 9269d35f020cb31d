// What the port is doing and why, as data: the words for the operator are chosen elsewhere.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "serial/core/DeviceIdentity.h"
#include "serial/core/ModemLines.h"

namespace serial {

// Why an open failed.
enum class OpenFault : uint8_t {
  kNone,
  kNoDevice,    // nothing by that name
  kPermission,  // the device refuses this user
  kBusy,        // another program holds it
  // Refused without saying which of the two: another program holds it, or this user may not use
  // it (Windows answers both alike).
  kDeniedOrBusy,
  kNotSerial,    // something else than a serial line or a pty slave
  kOtherDevice,  // not the device the port had: another one holds its name
  kPtyNumber,    // a bare pty number from the saved settings, not opened at start
  kOther,        // any other failure; code tells which
};

struct OpenFailure {
  OpenFault fault = OpenFault::kNone;
  std::string path;  // the device path tried
  // kPermission: the folder on the way to the device that this user cannot enter, if it is
  // one; the owner and group of what refuses (the folder or the device), and whether its group
  // may use it.
  std::string folder;
  std::string owner, group;
  bool groupMayUse = false;
  // kBusy: the program holding the device, where the system tells.
  std::string holder;
  int64_t holderPid = 0;
  int code = 0;  // the system's error number
  bool operator==(const OpenFailure&) const = default;
};

// The parts of a line-settings request that the line refused, as flags: one request can be
// refused for more than one reason, and each is named.
enum class Refused : uint8_t {
  kNone = 0,
  kDataBits = 1,   // a data-bit count the system cannot put on the wire
  kStopBits = 2,   // a stop-bit setting it cannot put there
  kFlow = 4,       // a handshake it cannot do
  kBaudRate = 8,   // a rate of 0
  kByDriver = 16,  // the driver refused the request as a whole
};

constexpr Refused operator|(Refused a, Refused b) {
  return Refused(uint8_t(a) | uint8_t(b));
}
constexpr Refused& operator|=(Refused& a, Refused b) {
  return a = a | b;
}
// Whether part is among the refused ones.
constexpr bool Has(Refused set, Refused part) {
  return (uint8_t(set) & uint8_t(part)) != 0;
}

enum class PortState : uint8_t {
  kClosed,
  kOpen,
  kNotOpened,  // the last open failed (OpenFailure says why)
  kLost,       // its device went while it was open
};

// Why a send cannot leave, known at the send.
enum class SendBlock : uint8_t {
  kNone,
  kClosed,
  kNotOpened,
  kLost,
  kWriting,  // the previous write is still under way
};

// The control lines the operator switches.
enum class ControlLine : uint8_t { kDtr, kRts };

struct PortEvent {
  enum Kind : uint8_t {
    kOpened,
    kClosed,
    kOpenFailed,  // failure
    kRefused,     // refused
    kAccepted,    // the line took a request again after a refusal
    // the line took a request but carries otherwise (TSerialPort::CarriedLine), or a line
    // without framing was asked for a frame
    kCarriedOtherwise,
    kLost,
    kReturned,     // reopened after a loss or an absence
    kWriteFailed,  // sendTag, sent of total bytes left
    kWriteTimedOut,
    kModemChanged,    // modem: the status lines at the worker's look
    kControlRefused,  // control: the line has no such control line
    kBreakEnded,      // a timed break was released
    kBreakRefused,    // the line carries no break (a pseudo-terminal)
    kOtherDevice,     // another device holds the name (found), not the one awaited
  };
  Kind kind = kOpened;
  OpenFailure failure;
  Refused refused = Refused::kNone;
  int64_t sendTag = 0;
  size_t sent = 0, total = 0;
  ModemStatus modem;
  ControlLine control = ControlLine::kDtr;
  DeviceId found, awaited;
};

}  // namespace serial
