// Win32's raw modem values (GetCommModemStatus's MS_*_ON bits, WaitCommEvent's EV_* events) as
// the component's lines.
#pragma once

#include <cstdint>

#include "serial/core/ModemLines.h"

namespace serial {

std::array<bool, kModemLineCount> LinesFromModemStatus(uint32_t ms);
// Windows keeps no counts: the events seen since the previous look add one change each, two
// where the level is back where it was (a pulse that came and went).
ModemCounts CountsFromEvents(const ModemCounts& before, uint32_t events,
                             const std::array<bool, kModemLineCount>& onBefore,
                             const std::array<bool, kModemLineCount>& onNow);

}  // namespace serial
