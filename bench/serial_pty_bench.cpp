// Receive throughput of the port component on a pty pair flooded by a writer, as a ratio to a
// plain poll-and-read loop on another pty pair in the same run. Every byte is checked.
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "pty_flood.h"
#include "serial/core/Clock.h"
#include "serial/core/Device.h"
#include "serial/core/HandOff.h"
#include "serial/core/SerialPort.h"
#include "tests/support/MemoryStore.h"
#include "tests/support/PumpedHandOff.h"
#include "tests/support/linux/PtyPair.h"

namespace {

constexpr size_t kBytes = 32u << 20;

using bench::PatternAt;

double ComponentSeconds() {
  support::PtyPair p(support::PtyPair::Master::Blocking);
  serial::SteadyClock clock;
  support::PumpedHandOff pump;
  support::MemoryStore store;
  TSerialPort port(serial::MakeSystemDeviceFactory(), clock, pump, store);
  size_t got = 0;
  bool ok = true;
  port.OnRxClusterEvent = [&](TSerialPort* s) {
    std::string c = s->TakeNextCluster();
    for (size_t i = 0; i < c.size(); ++i) ok &= c[i] == PatternAt(got + i);
    got += c.size();
  };
  port.SetCommPort(p.path());
  port.SetActive(true);
  if (!port.Active()) {
    std::printf("the component could not open %s\n", p.path().c_str());
    return 0;
  }
  auto start = std::chrono::steady_clock::now();
  std::thread writer([&] { bench::Flood(p.master(), kBytes); });
  // Gives up when a second passes without a byte.
  for (size_t last = SIZE_MAX; got < kBytes && got != last;) {
    last = got;
    pump.PumpUntil([&] { return got >= kBytes || got != last; }, 1000);
  }
  double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  port.SetActive(false);
  writer.join();
  p.CloseMaster();
  if (!ok || got != kBytes) std::printf("component: %zu of %zu bytes, ok %d\n", got, kBytes, ok);
  return ok && got == kBytes ? s : 0;
}

}  // namespace

int main() {
  double plain = bench::PlainLoopSeconds(kBytes);
  double component = ComponentSeconds();
  if (plain <= 0 || component <= 0) return 1;
  std::printf("plain read loop: %.1f MiB/s\n", kBytes / plain / (1 << 20));
  std::printf("component:       %.1f MiB/s\n", kBytes / component / (1 << 20));
  std::printf("ratio component/plain: %.2f (target >= 0.5)\n", plain / component);
  return 0;
}
