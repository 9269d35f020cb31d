// The modem status lines (CTS, DSR, DCD, RI) as the worker sees them at its looks. OS-neutral:
// each back end decodes its own raw values into these (linux/ModemBits.h, win32/ModemBits.h).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace serial {

enum class ModemLine : uint8_t { kCts, kDsr, kDcd, kRi };
inline constexpr size_t kModemLineCount = 4;

// The driver's running counts of changes on each line, indexed by ModemLine.
using ModemCounts = std::array<uint64_t, kModemLineCount>;

struct ModemStatus {
  // False when the driver cannot tell (a pseudo-terminal, Wine on a pty): the lines are then
  // unknown, not off.
  bool known = false;
  std::array<bool, kModemLineCount> on{};
  // Changes of each line since the previous look, a pulse that came and went between two looks
  // included (then on is as before and the count is even).
  std::array<uint32_t, kModemLineCount> changes{};
  bool operator==(const ModemStatus&) const = default;

  bool On(ModemLine l) const { return on[size_t(l)]; }
  uint32_t Changes(ModemLine l) const { return changes[size_t(l)]; }
  bool AnyChange() const {
    for (uint32_t c : changes)
      if (c) return true;
    return false;
  }
};

// The changes between two looks: the driver's counts where it keeps them, and at least one
// where the level differs (a driver whose counts missed it, or one without counts).
inline ModemStatus StatusBetween(const ModemStatus& before, const ModemCounts* countsBefore,
                                 std::array<bool, kModemLineCount> onNow,
                                 const ModemCounts* countsNow) {
  ModemStatus s;
  s.known = true;
  s.on = onNow;
  for (size_t i = 0; i < kModemLineCount; ++i) {
    uint64_t counted = 0;
    if (countsBefore && countsNow && (*countsNow)[i] >= (*countsBefore)[i])
      counted = (*countsNow)[i] - (*countsBefore)[i];
    const bool levelMoved = before.known && before.on[i] != onNow[i];
    if (levelMoved && counted == 0) counted = 1;
    s.changes[i] = counted > UINT32_MAX ? UINT32_MAX : uint32_t(counted);
  }
  return s;
}

}  // namespace serial
