/*
 * A writer thread fills the master end with the pattern while the calling thread polls and reads
 * the slave end. The two share no counter: each works out the expected byte from its own position
 * in the stream.
 */
#include "pty_flood.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

#include "tests/support/linux/PtyPair.h"

namespace bench {

bool Flood(int fd, std::size_t bytes) {
  std::string chunk(1 << 16, '\0');
  for (std::size_t sent = 0; sent < bytes;) {
    const std::size_t n = std::min(chunk.size(), bytes - sent);
    // The index runs over the whole flood, so the second chunk starts at PatternAt(65536), not at
    // PatternAt(0).
    for (std::size_t i = 0; i < n; ++i) chunk[i] = PatternAt(sent + i);
    // write may take fewer bytes than offered; the rest goes again from where it stopped.
    for (std::size_t done = 0; done < n;) {
      const ssize_t w = write(fd, chunk.data() + done, n - done);
      if (w <= 0) return false;
      done += std::size_t(w);
    }
    sent += n;
  }
  return true;
}

double PlainLoopSeconds(std::size_t bytes) {
  support::PtyPair p(support::PtyPair::Master::Blocking, support::PtyPair::Slave::Kept);
  if (!p.ok()) return 0;
  const auto start = std::chrono::steady_clock::now();
  std::thread writer([&] { Flood(p.master(), bytes); });
  std::string buf(16384, '\0');
  std::size_t got = 0;
  bool ok = true;
  pollfd pf{p.slave(), POLLIN, 0};
  while (got < bytes && poll(&pf, 1, 1000) > 0) {
    const ssize_t r = read(p.slave(), buf.data(), buf.size());
    if (r <= 0) break;
    for (ssize_t i = 0; i < r; ++i) ok &= buf[std::size_t(i)] == PatternAt(got + std::size_t(i));
    got += std::size_t(r);
  }
  // Taken before the join, so the writer's ending is not timed.
  const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  writer.join();
  if (!ok || got != bytes) {
    std::printf("plain loop: %zu of %zu bytes, ok %d\n", got, bytes, ok);
    return 0;
  }
  return s;
}

}  // namespace bench
