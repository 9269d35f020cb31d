// The port list on Windows: the serial component's own, so that the build needs no serial
// module of Qt.
#include "serial/CommPortList.h"
#include "serial/core/win32/PortList.h"

// Windows names every port "COMn": the list holds them all.
const bool kPortNamesTyped = false;

void SystemPortNames(const PortNameSink& found) {
  for (const serial::PresentPort& port : serial::PresentPorts())
    found(QString::fromStdString(port.name), QString::fromStdString(port.description));
}
