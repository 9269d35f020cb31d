// Linux's raw modem values (TIOCMGET bits, TIOCGICOUNT counters) as the component's lines.
#pragma once

#include "serial/core/ModemLines.h"

struct serial_icounter_struct;

namespace serial {

std::array<bool, kModemLineCount> LinesFromTiocm(int bits);
ModemCounts CountsFromIcount(const serial_icounter_struct& k);

}  // namespace serial
