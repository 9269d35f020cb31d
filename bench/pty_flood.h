// What the pty benchmarks share: a patterned flood, its check, and the plain read loop that
// every receive figure is a ratio to.
#pragma once

#include <cstddef>
#include <string>

namespace bench {

// Not periodic within a flood, so a lost, doubled or reordered block shows up at its place.
inline char PatternAt(std::size_t i) {
  return char(i * 7 + i / 251);
}

// Writes the first bytes of the pattern to fd as fast as the line takes them; false when a
// write fails first.
bool Flood(int fd, std::size_t bytes);

// Seconds a poll-and-read loop on a fresh pair takes to drain a flood of bytes, every byte
// checked; 0 when bytes were lost or wrong.
double PlainLoopSeconds(std::size_t bytes);

}  // namespace bench
