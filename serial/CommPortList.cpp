#include "serial/CommPortList.h"

#include <QSerialPortInfo>

void SystemPortNames(const PortNameSink& found) {
  const auto ports = QSerialPortInfo::availablePorts();
  for (const QSerialPortInfo& port : ports) found(port.portName());
}

void CommPortList(QStringList& lines, const PortNameSource& source) {
  source([&lines](const QString& name) {
    if (!name.isEmpty() && !lines.contains(name)) lines.append(name);
  });
}
