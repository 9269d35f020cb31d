/*
 * Counts changes per status line and releases them as text at limited intervals: Add collects, Due
 * hands out and clears, DueAt says when to ask again.
 */
#include "serial/ModemTally.h"

#include "serial/PortWords.h"

namespace serial {

void ModemTally::Add(const ModemStatus& status) {
  if (!status.known) return;
  for (size_t i = 0; i < kModemLineCount; ++i) changes_[i] += status.changes[i];
  // Only the latest state is kept; the count tells how often it changed on the way.
  on_ = status.on;
}

bool ModemTally::Pending() const {
  for (uint64_t c : changes_)
    if (c) return true;
  return false;
}

std::vector<std::string> ModemTally::Due(int64_t nowMs, bool portEnded) {
  // After lines at 1000, the next wait until 1400.
  if (!Pending() || (!portEnded && lastOut_ && nowMs < *lastOut_ + kSummingMs)) return {};
  lastOut_ = nowMs;
  return Flush();
}

std::optional<int64_t> ModemTally::DueAt() const {
  if (!Pending()) return std::nullopt;
  // Zero is already past: due at once.
  return lastOut_ ? *lastOut_ + kSummingMs : 0;
}

std::vector<std::string> ModemTally::Flush() {
  std::vector<std::string> lines;
  for (size_t i = 0; i < kModemLineCount; ++i) {
    if (!changes_[i]) continue;
    const uint32_t n = changes_[i] > UINT32_MAX ? UINT32_MAX : uint32_t(changes_[i]);
    lines.push_back(ModemChangeWords(ModemLine(i), n, on_[i]));
    changes_[i] = 0;
  }
  return lines;
}

}  // namespace serial
