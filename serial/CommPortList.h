// The port-list operation: appends the names of the serial ports present on the machine.
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>

// A source calls its sink once for each port it finds, in the order it finds them, with the
// system's description of the port (empty where it gives none); it may throw while reading the
// system's port information.
using PortNameSink = std::function<void(const QString& name, const QString& description)>;
using PortNameSource = std::function<void(const PortNameSink& found)>;

// The ports present, as this system lists them (serial/linux, serial/win32): on Linux the names
// QSerialPortInfo finds, on Windows the serial component's own list with its descriptions.
void SystemPortNames(const PortNameSink& found);

// True where ports are named by paths that no list can hold (Linux): the port settings dialog
// then also takes a typed name.
extern const bool kPortNamesTyped;

// "COM1" to "COM8": the names that the port lists offer first, present or not, before the ports
// that the system lists.
QStringList FixedPortNames();

// Appends each name the source finds that the list does not hold yet; removes nothing. An
// error of the source ends the listing and passes on, leaving the names appended so far.
// descriptions, when given, gets the description of each name found that has one.
void CommPortList(QStringList& lines, const PortNameSource& source = SystemPortNames,
                  QHash<QString, QString>* descriptions = nullptr);
