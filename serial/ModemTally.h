// The status lines' changes summed between two port lines, so that a chattering line cannot
// flood the terminal: the window flushes it a few times a second at most.
#pragma once

#include <string>
#include <vector>

#include "serial/core/ModemLines.h"

namespace serial {

class ModemTally {
 public:
  void Add(const ModemStatus& status);
  bool Pending() const;
  // One port line for each status line that changed since the last flush, in line order.
  std::vector<std::string> Flush();

 private:
  std::array<uint64_t, kModemLineCount> changes_{};
  std::array<bool, kModemLineCount> on_{};
};

}  // namespace serial
