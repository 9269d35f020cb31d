/*
 * Turns raw kernel modem values into per-line arrays, ordered CTS, DSR, carrier, ring.
 */
#include "serial/core/linux/ModemBits.h"

#include <linux/serial.h>
#include <sys/ioctl.h>

namespace serial {

std::array<bool, kModemLineCount> LinesFromTiocm(int bits) {
  return {(bits & TIOCM_CTS) != 0, (bits & TIOCM_DSR) != 0, (bits & TIOCM_CD) != 0,
          (bits & TIOCM_RI) != 0};
}

ModemCounts CountsFromIcount(const serial_icounter_struct& k) {
  // Going through uint32_t keeps a wrapped counter in 32 bits: -1 becomes 4294967295.
  auto count = [](int v) { return uint64_t(uint32_t(v)); };
  return {count(k.cts), count(k.dsr), count(k.dcd), count(k.rng)};
}

}  // namespace serial
