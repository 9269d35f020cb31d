/*
 * Turns modem status bits and event masks into line states and running change counts, ordered CTS,
 * DSR, carrier, ring.
 */
#include "serial/core/win32/ModemBits.h"

#include <windows.h>

namespace serial {

std::array<bool, kModemLineCount> LinesFromModemStatus(uint32_t ms) {
  return {(ms & MS_CTS_ON) != 0, (ms & MS_DSR_ON) != 0, (ms & MS_RLSD_ON) != 0,
          (ms & MS_RING_ON) != 0};
}

ModemCounts CountsFromEvents(const ModemCounts& before, uint32_t events,
                             const std::array<bool, kModemLineCount>& onBefore,
                             const std::array<bool, kModemLineCount>& onNow) {
  static constexpr uint32_t kEvents[kModemLineCount] = {EV_CTS, EV_DSR, EV_RLSD, EV_RING};
  ModemCounts c = before;
  for (size_t i = 0; i < kModemLineCount; ++i) {
    if (!(events & kEvents[i])) continue;
    // An event on a line that ends as it began means it went and came back, so it adds 2; a
    // differing state adds 1.
    c[i] += onBefore[i] == onNow[i] ? 2 : 1;
  }
  return c;
}

}  // namespace serial
