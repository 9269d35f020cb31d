// The link's arithmetic: per-character times, the write time-out and the cluster rule's
// quiet-line test.
#pragma once

#include <cstddef>
#include <cstdint>

namespace serial {

// Character time in microseconds for a baud rate (the XTOAuto table).
uint32_t CharTimeForBaud(uint32_t baudRate);

// Total write time-out for n bytes: n * charTime / 1000 + extra ms, in 64 bits, capped at the
// largest finite time-out a 32-bit millisecond timer holds.
uint32_t WriteTimeoutMs(size_t n, uint32_t charTimeUs, uint16_t extraMs);
inline constexpr uint32_t kMaxTimeoutMs = 0xFFFFFFFE;

// True when waitedMs > n * charTimeUs / 1000 + extraMs, without rounding.
bool QuietLineDue(uint32_t waitedMs, size_t n, uint32_t charTimeUs, uint16_t extraMs);

// The least waiting time (ms) at which QuietLineDue holds.
uint64_t QuietLineDueAfterMs(size_t n, uint32_t charTimeUs, uint16_t extraMs);

}  // namespace serial
