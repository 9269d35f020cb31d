/*
 * Derives the link's waiting times from byte counts and character times, and decides when gathered
 * bytes close as a cluster. Both quiet-line functions use one threshold, so a wait planned ahead
 * agrees with the later test. No state is kept between calls.
 */
#include "serial/core/LinkRules.h"

#include <iterator>

#include "serial/core/Device.h"
#include "serial/core/LineErrors.h"

namespace serial {

uint32_t CharTimeForBaud(uint32_t baudRate) {
  struct Row {
    uint32_t from, us;
  };
  static constexpr Row kTable[] = {
      {110, 100000}, {300, 37000}, {600, 18000}, {1200, 9000}, {2400, 4500},
      {4800, 2300},  {9600, 1100}, {14400, 760}, {19200, 570}, {38400, 290},
      {56000, 200},  {57600, 190}, {115200, 95}, {128000, 85}, {256000, 43},
  };
  // A rate below 110 keeps this value. The last row not above the rate wins, so rows must ascend:
  // 12000 gives 1100.
  uint32_t us = 1100;
  for (const Row& r : kTable)
    if (r.from <= baudRate) us = r.us;
  return us;
}

namespace {
// n * charTimeUs + extraMs * 1000, in microseconds, saturated.
uint64_t ThresholdUs(size_t n, uint32_t charTimeUs, uint16_t extraMs) {
  uint64_t extra = uint64_t(extraMs) * 1000;
  // Checked by division before multiplying, since a wrapped product would give a short threshold;
  // no 32-bit wait exceeds the saturated one.
  if (charTimeUs != 0 && n > (UINT64_MAX - extra) / charTimeUs) return UINT64_MAX;
  return uint64_t(n) * charTimeUs + extra;
}
}  // namespace

uint32_t WriteTimeoutMs(size_t n, uint32_t charTimeUs, uint16_t extraMs) {
  uint64_t perChar = 0;
  if (charTimeUs != 0 && n > UINT64_MAX / charTimeUs)
    perChar = UINT64_MAX / 1000;
  else
    perChar = uint64_t(n) * charTimeUs / 1000;
  uint64_t total = perChar + extraMs;
  return total > kMaxTimeoutMs ? kMaxTimeoutMs : uint32_t(total);
}

bool QuietLineDue(uint32_t waitedMs, size_t n, uint32_t charTimeUs, uint16_t extraMs) {
  return uint64_t(waitedMs) * 1000 > ThresholdUs(n, charTimeUs, extraMs);
}

uint64_t QuietLineDueAfterMs(size_t n, uint32_t charTimeUs, uint16_t extraMs) {
  uint64_t t = ThresholdUs(n, charTimeUs, extraMs);
  // The test is strict, hence the added millisecond: 10 bytes at 1100 us plus 250 ms make 261000
  // us, due at 262 ms, not 261.
  return t == UINT64_MAX ? UINT64_MAX : t / 1000 + 1;
}

bool ClusterDue(const ClusterLook& l) {
  if (l.bytes == 0) return false;
  return l.readRequest || l.bytes >= l.clusterSize ||
         QuietLineDue(l.waitedMs, l.bytes, l.rtoCharUs, l.rtoExtraMs) ||
         (l.errorFlags & kErrReceiveMask) != 0;
}

}  // namespace serial
