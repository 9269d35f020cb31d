// The status lines' changes summed between two port lines, so that a chattering line cannot
// flood the terminal: the first change after a quiet spell goes out at once, those after it
// at most every kSummingMs, summed. Given the time (ms on a steady clock).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "serial/core/ModemLines.h"

namespace serial {

class ModemTally {
 public:
  static constexpr int64_t kSummingMs = 400;

  void Add(const ModemStatus& status);
  bool Pending() const;
  // One port line for each status line that changed since the last flush, in line order.
  std::vector<std::string> Flush();
  // The lines to write at nowMs: all pending ones once kSummingMs have passed since lines
  // last went out (at once when the port ends), else none yet.
  std::vector<std::string> Due(int64_t nowMs, bool portEnded = false);
  // When pending lines fall due; none while nothing is pending.
  std::optional<int64_t> DueAt() const;

 private:
  std::optional<int64_t> lastOut_;
  std::array<uint64_t, kModemLineCount> changes_{};
  std::array<bool, kModemLineCount> on_{};
};

}  // namespace serial
