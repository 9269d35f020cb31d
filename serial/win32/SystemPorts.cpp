// The port list on Windows: the serial component's own, so that the build needs no serial
// module of Qt.
#include <stdexcept>
#include <vector>

#include "serial/CommPortList.h"
#include "serial/PortWords.h"
#include "serial/core/win32/PortList.h"

// Windows names every port "COMn": the list holds them all.
const bool kPortNamesTyped = false;

void SystemPortNames(const PortNameSink& found) {
  std::vector<serial::PresentPort> ports;
  try {
    ports = serial::PresentPorts();
  } catch (const serial::PortMapUnreadable& e) {
    throw std::runtime_error(serial::PortListUnreadableWords(e.code));
  }
  for (const serial::PresentPort& port : ports)
    found(QString::fromStdString(port.name), QString::fromStdString(port.description));
}
