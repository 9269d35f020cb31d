/*
 * Merges a driver's report into the requested settings, then judges the difference, the rate by a
 * tolerance and the frame by exact equality.
 */
#include "serial/core/CarriedLine.h"

namespace serial {

namespace {

constexpr uint32_t kRatePercent = 2;

bool SameFrame(const LineSettings& a, const LineSettings& b) {
  return a.dataBits == b.dataBits && a.parityType == b.parityType && a.stopBits == b.stopBits;
}

}  // namespace

LineSettings Carried(const LineSettings& asked, const LineReport& report) {
  // Whatever the report does not overwrite below keeps its requested value.
  LineSettings out = asked;
  out.baudRate = report.baudRate;
  if (report.noFraming) {
    out.dataBits = 8;
    out.parityType = Parity::kNone;
    out.stopBits = StopBits::kOne;
  } else {
    out.dataBits = report.dataBits;
    out.parityType = report.parityType;
    out.stopBits = report.stopBits;
  }
  return out;
}

bool RateOff(uint32_t asked, uint32_t carried) {
  const uint64_t gap = asked > carried ? asked - carried : carried - asked;
  // Multiplying in 64 bits avoids overflow and division; exactly 2 % still passes: for 115200
  // asked, 117504 is not off, 117505 is.
  return gap * 100 > uint64_t(asked) * kRatePercent;
}

bool FrameOff(const LineSettings& asked, const LineSettings& carried) {
  return !SameFrame(asked, carried);
}

bool CarriesOtherwise(const LineSettings& asked, const LineSettings& carried, bool noFraming) {
  // Without framing a frame difference is left to FramingMoot.
  return RateOff(asked.baudRate, carried.baudRate) || (!noFraming && FrameOff(asked, carried));
}

bool FramingMoot(const LineSettings& asked, bool noFraming) {
  // The rate stays unset, since FrameOff does not compare it.
  LineSettings plain;
  plain.dataBits = 8;
  plain.parityType = Parity::kNone;
  plain.stopBits = StopBits::kOne;
  return noFraming && FrameOff(asked, plain);
}

}  // namespace serial
