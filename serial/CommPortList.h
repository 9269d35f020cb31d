// The port-list operation: appends the names of the serial ports present on the machine.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

// A source calls its sink once for each port name it finds, in the order it finds them; it
// may throw while reading the system's port information.
using PortNameSink = std::function<void(const QString& name)>;
using PortNameSource = std::function<void(const PortNameSink& found)>;

// The ports that QSerialPortInfo finds (portName()).
void SystemPortNames(const PortNameSink& found);

// Appends each name the source finds that the list does not hold yet; removes nothing. An
// error of the source ends the listing and passes on, leaving the names appended so far.
void CommPortList(QStringList& lines, const PortNameSource& source = SystemPortNames);
