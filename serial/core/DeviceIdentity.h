// What a port name leads to, as data, and the rules that say whether it is still the device
// the port had: after a loss the port reopens only that device, never whatever next takes the
// name (a pty number handed to the next terminal, another adapter on ttyUSB0).
#pragma once

#include <cstdint>
#include <string>

namespace serial {

// A file's stamp: a node or link made anew has another one.
struct NodeStamp {
  uint64_t dev = 0, ino = 0;
  int64_t ctimeNs = 0;
  bool operator==(const NodeStamp&) const = default;
};

// A USB serial adapter's port as sysfs gives it. A two- or four-port adapter gives every port
// the same vendor, product and serial number.
struct UsbPort {
  std::string vendor, product, serial;  // idVendor, idProduct, serial (often absent)
  std::string interfaceNumber;          // bInterfaceNumber
  std::string portNumber;               // port_number of a usb-serial port, else empty
  std::string hubPath;                  // busnum-devpath: the socket, for adapters without a serial
  bool operator==(const UsbPort&) const = default;
};

struct DeviceId {
  enum class Kind : uint8_t {
    kAbsent,   // nothing by that name (a link to nothing included)
    kUnknown,  // something is there, but this system tells nothing of it
    kPty,      // a pseudo-terminal slave
    kUsb,      // a port of a USB adapter
    kLine,     // any other serial line (a built-in port)
    kOther,    // not a serial line
  };
  Kind kind = Kind::kAbsent;
  std::string path;     // the device node, links followed
  uint64_t number = 0;  // its device number
  NodeStamp node;
  // The name itself is a symbolic link: its stamp and owner.
  bool link = false;
  NodeStamp linkStamp;
  uint32_t linkOwner = 0;
  std::string linkOwnerName;
  UsbPort usb;
  std::string instance;  // Windows: the device instance behind a COM name
  // A pty that is some process's controlling terminal: a shell's or another program's.
  bool sessionTerminal = false;
  // Of a lost device: the system's node time when it was last seen working; 0 when unknown.
  int64_t lastSeenNs = 0;
  bool operator==(const DeviceId&) const = default;
};

// The same adapter port: vendor, product, interface and port number, and the serial number,
// or without one the same socket.
bool SameUsbPort(const UsbPort& a, const UsbPort& b);

// Whether now is the device recorded, whatever became of its node: a USB port passes the rule
// above, a built-in line keeps its device number; a link stays its owner's and leads to a serial
// line or pty slave (a USB one passing the rule; a pty other than the lost one only when made
// after the loss and no process's controlling terminal); a bare pty number is never the same,
// since the next terminal gets it; a Windows COM name keeps its device instance. What cannot be
// identified counts as the same.
bool SameDevice(const DeviceId& recorded, const DeviceId& now);

// Whether the device is back rather than still the node that was lost: a link made anew, a node
// made anew (a stale link counts only when what it leads to is made anew and is no pty). Where
// nothing tells a node made anew (Windows, or nothing known), only a name seen absent since the
// loss counts.
bool MadeAnew(const DeviceId& lost, const DeviceId& now, bool sawAbsent);

// Reopened after a loss: the same device, made anew.
inline bool Returned(const DeviceId& lost, const DeviceId& now, bool sawAbsent) {
  return SameDevice(lost, now) && MadeAnew(lost, now, sawAbsent);
}

// Never watched after a loss: a bare pty number belongs to whoever gets it next.
inline bool NeverReturns(const DeviceId& id) {
  return id.kind == DeviceId::Kind::kPty && !id.link;
}

}  // namespace serial
