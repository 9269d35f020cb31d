/*
 * Keeps an end time for each status line, so that a short change holds its lamp lit.
 */
#include "serial/LampPulses.h"

namespace serial {

void LampPulses::Look(const ModemStatus& status, int64_t nowMs) {
  for (size_t i = 0; i < kModemLineCount; ++i)
    if (status.changes[i]) litUntil_[i] = nowMs + kPulseMs;
}

bool LampPulses::Lit(ModemLine line, const ModemStatus& status, int64_t nowMs) const {
  const std::optional<int64_t>& until = litUntil_[size_t(line)];
  // The end is exclusive: a change at 1000 lights the lamp through 1199, and at 1200 only the
  // line's own state counts.
  return status.known && (status.On(line) || (until && *until > nowMs));
}

std::optional<int64_t> LampPulses::NextEnd(int64_t nowMs) const {
  std::optional<int64_t> next;
  for (const std::optional<int64_t>& until : litUntil_)
    if (until && *until > nowMs && (!next || *until < *next)) next = until;
  return next;
}

}  // namespace serial
