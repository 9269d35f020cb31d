// Drains a flood from a line through TSerialPort and prints how long N bytes took, from the
// first byte to the last: built natively (POSIX back end) and with mingw-w64 (Win32 back end,
// run under Wine) by windows_flood.sh.
//   windows_flood PORT BYTES
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "serial/core/Clock.h"
#include "serial/core/Device.h"
#include "serial/core/SerialPort.h"
#include "tests/support/MemoryStore.h"
#include "tests/support/PumpedHandOff.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s PORT BYTES\n", argv[0]);
    return 2;
  }
  const size_t want = std::strtoull(argv[2], nullptr, 10);
  serial::SteadyClock clock;
  support::PumpedHandOff handOff;
  support::MemoryStore store;
  TSerialPort port(serial::MakeSystemDeviceFactory(), clock, handOff, store);
  size_t got = 0;
  std::chrono::steady_clock::time_point first;
  port.OnRxClusterEvent = [&](TSerialPort* p) {
    if (got == 0) first = std::chrono::steady_clock::now();
    got += p->TakeNextCluster().size();
  };
  port.SetRTOExtraDelayTime(20);
  port.SetCommPort(argv[1]);
  port.SetActive(true);
  if (!port.Active()) {
    std::fprintf(stderr, "cannot open %s\n", argv[1]);
    return 1;
  }
  std::printf("ready\n");
  std::fflush(stdout);
  if (!handOff.PumpUntil([&] { return got >= want; }, 120000)) {
    std::fprintf(stderr, "only %zu of %zu bytes\n", got, want);
    return 1;
  }
  double ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - first).count();
  std::printf("%.1f\n", ms);
  return 0;
}
