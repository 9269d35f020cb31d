// How a window test leaves the program's port: closed, on the default name and line, so that the
// saved settings never name a line that is gone and the next test starts as the first did.
#pragma once

#include "serial/core/Defaults.h"
#include "serial/core/SerialPort.h"

namespace support {

inline void LeaveClosedOnDefaults(TSerialPort& port) {
  namespace d = serial::defaults;
  port.SetActive(false);
  port.SetCommPort(d::kCommPort);
  port.SetBaudRate(d::kBaudRate);
  port.SetDataBits(d::kDataBits);
  port.SetParityType(d::kParityType);
  port.SetStopBits(d::kStopBits);
  port.SetFlowControl(d::kFlowControl);
}

}  // namespace support
