// The port list on Linux: what QSerialPortInfo finds, by name only.
#include <QSerialPortInfo>

#include "serial/CommPortList.h"

// Linux names ports by paths that no list can hold.
const bool kPortNamesTyped = true;

void SystemPortNames(const PortNameSink& found) {
  const auto ports = QSerialPortInfo::availablePorts();
  for (const QSerialPortInfo& port : ports) found(port.portName(), QString());
}
