// The port component as the GUI uses it: the platform's device back end, the steady clock,
// the hand-off of clusters to the GUI thread and the QSettings store, owned together.
#pragma once

#include <memory>

#include "serial/core/SerialPort.h"

namespace serial::qt {
struct PortServices;
// Built before the component and gone after it, so the worker never outlives what it uses.
struct PortServicesHolder {
  PortServicesHolder();
  ~PortServicesHolder();
  std::unique_ptr<PortServices> services;
};
}  // namespace serial::qt

class QtSerialPort : private serial::qt::PortServicesHolder, public TSerialPort {
 public:
  QtSerialPort();  // on the GUI thread, once the application object exists
  ~QtSerialPort();
  // The component's own clock, for what is timed along with its sends.
  serial::Clock& ComponentClock();
};
