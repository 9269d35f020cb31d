// The status lines' lamps: lit while a line is on, and for a while after a change seen between
// two looks, so that a ring that came and went is seen. Given the time (ms on a steady clock).
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "serial/core/ModemLines.h"

namespace serial {

class LampPulses {
 public:
  static constexpr int64_t kPulseMs = 200;

  void Look(const ModemStatus& status, int64_t nowMs);
  bool Lit(ModemLine line, const ModemStatus& status, int64_t nowMs) const;
  // When the next pulse ends, to look at the lamps again; none while no pulse holds a lamp.
  std::optional<int64_t> NextEnd(int64_t nowMs) const;

 private:
  std::array<std::optional<int64_t>, kModemLineCount> litUntil_{};
};

}  // namespace serial
