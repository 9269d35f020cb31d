// The link's arithmetic and the cluster rule: per-character times, the write time-out, the
// quiet-line test and when the bytes gathered make a cluster.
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

// The receive side at one look: bytes gathered (the driver's waiting ones included), time since
// the line was last seen empty or the last cluster was closed, and the settings in force.
struct ClusterLook {
  size_t bytes = 0;
  uint32_t waitedMs = 0;
  uint32_t errorFlags = 0;  // of the line check just made
  bool readRequest = false;
  uint16_t clusterSize = 0;
  uint32_t rtoCharUs = 0;
  uint16_t rtoExtraMs = 0;
};

// A cluster closes, once there are bytes, when ReadRequest asks for one, when ClusterSize bytes
// are there, when the line has been quiet for their read time-out, or on a receive error.
bool ClusterDue(const ClusterLook& look);

}  // namespace serial
