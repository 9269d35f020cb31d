// The port's state, failures and refusals in the operator's words (Polish, code page 1250),
// for the main window's status line and the terminal's port lines. The component gives the
// reasons as data; this is the one place that words them.
#pragma once

#include <cstdint>
#include <string>

#include "serial/core/LineCodes.h"
#include "serial/core/PortState.h"

class TSerialPort;

namespace serial {

struct LineSettings;

// The line settings in the usual short form: "115200 8N1", "9600 7E1.5", then the flow
// control when there is one ("19200 8N1 RTS/CTS").
std::string ShortSettings(uint32_t baudRate, uint8_t dataBits, Parity parityType, StopBits stopBits,
                          Flow flowControl);
std::string ShortSettings(const LineSettings& line);
std::string ShortSettings(const TSerialPort& port);

// A device as a name leads to it: "adapter USB 0403:6001 nr A1B2, interfejs 00, port 0
// (/dev/ttyUSB0)", "pseudoterminal /dev/pts/4", a link with its owner.
std::string DeviceWords(const DeviceId& id);
std::string FailureWords(const OpenFailure& failure);
std::string RefusalWords(const TSerialPort& port, Refused refused);

// Name, settings, state and any refused setting, on one line.
std::string StatusWords(const TSerialPort& port);
// The text of the port line that tells of event; empty for an event that has none.
std::string EventWords(const TSerialPort& port, const PortEvent& event);
// Why the settings were not kept at the program's end, and where they should have been.
std::string SaveFailedWords(const std::string& place);
// A settings file at place that could not be read whole, kept as copy (empty: none was made).
std::string DamagedSettingsWords(const std::string& place, const std::string& copy);
// What the sent header adds when the bytes cannot leave; empty when they can.
std::string NotSentWords(SendBlock block);

// The control and status lines.
const char* ModemLineName(ModemLine line);
const char* ControlLineName(ControlLine line);
// A lamp's tooltip: the line and what is known of it.
std::string LampWords(ModemLine line, const ModemStatus& status);
// The port line of a status line's changes since the last one: "CTS włączony", or a burst
// summed ("CTS zmienił się 40 razy, teraz wyłączony").
std::string ModemChangeWords(ModemLine line, uint32_t changes, bool onNow);
// The port lines of the operator's own actions.
std::string SwitchWords(ControlLine line, bool on);
std::string BreakWords(uint32_t ms);
// Why a control line's switch is off while the flow control drives that line.
std::string OwnedByFlowWords(ControlLine line);

// Why the list of ports is empty: the system's list could not be read (code: the registry's
// error).
std::string PortListUnreadableWords(long code);

}  // namespace serial
