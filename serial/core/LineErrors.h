// The line-error rule: the flags a check reports and how they come from a driver's running
// counts.
#pragma once

#include <cstdint>

namespace serial {

// Line-error flags of a check. The values are Windows' CE_ flags, which its back end passes on
// as they come.
inline constexpr uint32_t kNoError = 0;
enum : uint32_t {
  kErrRxOver = 0x0001,
  kErrOverrun = 0x0002,
  kErrParity = 0x0004,
  kErrFrame = 0x0008,
  kErrBreak = 0x0010,
  kErrReceiveMask = 0x001F,
};

// A driver's running line-error counts; the flags of a check come from their change.
struct LineErrorCounts {
  uint64_t rxOver = 0, overrun = 0, parity = 0, frame = 0, brk = 0;
};

inline uint32_t ErrorFlagsBetween(const LineErrorCounts& before, const LineErrorCounts& after) {
  return (after.rxOver != before.rxOver ? uint32_t(kErrRxOver) : kNoError) |
         (after.overrun != before.overrun ? uint32_t(kErrOverrun) : kNoError) |
         (after.parity != before.parity ? uint32_t(kErrParity) : kNoError) |
         (after.frame != before.frame ? uint32_t(kErrFrame) : kNoError) |
         (after.brk != before.brk ? uint32_t(kErrBreak) : kNoError);
}

}  // namespace serial
