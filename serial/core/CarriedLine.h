// What an open line carries against what was asked of it: the driver's report read back after
// it took a request, and when that is worth telling the operator.
#pragma once

#include <cstdint>

#include "serial/core/Device.h"

namespace serial {

// The request as the driver reports carrying it: rate, data bits, parity and stop bits from the
// report; a line without framing carries 8N1 whatever it was asked.
LineSettings Carried(const LineSettings& asked, const LineReport& report);

// A carried rate is told beside the request when it is more than 2 % off; a driver's divisor
// often lands a little off the rate asked, which is no news.
bool RateOff(uint32_t asked, uint32_t carried);

// Whether data bits, parity or stop bits differ.
bool FrameOff(const LineSettings& asked, const LineSettings& carried);

// Whether the operator is told that the line carries otherwise than asked: a rate off, or
// another frame on a line that has framing.
bool CarriesOtherwise(const LineSettings& asked, const LineSettings& carried, bool noFraming);

// Whether a line without framing was asked for a frame other than the 8N1 it shows.
bool FramingMoot(const LineSettings& asked, bool noFraming);

}  // namespace serial
