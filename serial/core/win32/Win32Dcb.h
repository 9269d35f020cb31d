// The DCB for the line settings: kept apart from the device so its mapping can be checked on
// its own.
#pragma once

#include <windows.h>

#include "serial/core/Device.h"

namespace serial::win32 {

// Fills dcb from the line settings and the DTR and RTS states the link holds; fields the link
// does not set keep what dcb held (the driver's own).
void FillDcb(DCB& dcb, const LineSettings& s, bool dtr, bool rts);

// What the driver reports in dcb (read back with GetCommState): rate, byte size, parity and
// stop bits.
LineReport ReportFromDcb(const DCB& dcb);

}  // namespace serial::win32
