// The port component as the GUI uses it: the platform's device back end, the steady clock,
// the hand-off of clusters to the GUI thread and the QSettings store, owned together.
#pragma once

#include "serial/core/SerialPort.h"

#include <memory>

class QtSerialPort : public TSerialPort {
public:
  QtSerialPort();  // on the GUI thread, once the application object exists
  ~QtSerialPort();

private:
  struct Parts;
  QtSerialPort(std::unique_ptr<Parts> parts);
  std::unique_ptr<Parts> parts_;
};
