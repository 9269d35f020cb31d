#include "serial/core/DeviceIdentity.h"

namespace serial {

using Kind = DeviceId::Kind;

namespace {
// A link re-pointed to a terminal in use, or to a pty older than the loss, leads to another
// program's line, never to the device back.
bool StrangersPty(const DeviceId& lost, const DeviceId& now) {
  if (now.sessionTerminal) return true;
  return now.node != lost.node && lost.lastSeenNs != 0 && now.node.ctimeNs < lost.lastSeenNs;
}
}  // namespace

bool SameUsbPort(const UsbPort& a, const UsbPort& b) {
  if (a.vendor != b.vendor || a.product != b.product || a.interfaceNumber != b.interfaceNumber ||
      a.portNumber != b.portNumber || a.serial != b.serial)
    return false;
  return !a.serial.empty() || a.hubPath == b.hubPath;
}

bool SameDevice(const DeviceId& recorded, const DeviceId& now) {
  if (now.kind == Kind::kAbsent) return false;
  if (recorded.kind == Kind::kUnknown || now.kind == Kind::kUnknown) return true;
  if (recorded.link != now.link) return false;
  if (recorded.link) {
    if (now.linkOwner != recorded.linkOwner) return false;
    if (recorded.kind == Kind::kUsb)
      return now.kind == Kind::kUsb && SameUsbPort(recorded.usb, now.usb);
    if (now.kind == Kind::kPty) return !StrangersPty(recorded, now);
    return now.kind == Kind::kUsb || now.kind == Kind::kLine;
  }
  switch (recorded.kind) {
    case Kind::kUsb:
      return now.kind == Kind::kUsb && SameUsbPort(recorded.usb, now.usb);
    case Kind::kLine:
      return now.kind == Kind::kLine && now.number == recorded.number &&
             now.instance == recorded.instance;
    default:
      return false;
  }
}

bool MadeAnew(const DeviceId& lost, const DeviceId& now, bool sawAbsent) {
  if (lost.kind == Kind::kUnknown || now.kind == Kind::kUnknown) return sawAbsent;
  if (lost.node == NodeStamp{} && now.node == NodeStamp{}) return sawAbsent;
  if (lost.link && now.linkStamp != lost.linkStamp) return true;
  // A stale link to a pty may meanwhile lead to another program's terminal.
  if (lost.link && (lost.kind == Kind::kPty || now.kind == Kind::kPty)) return false;
  return now.node != lost.node;
}

}  // namespace serial
