// The component on a real line pair, one body of tests for every back end: each back end
// instantiates OnLinePair with a way to make a pair whose far end the test drives.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "serial/core/Clock.h"
#include "serial/core/Device.h"
#include "serial/core/SerialPort.h"
#include "tests/support/LineBounds.h"
#include "tests/support/MemoryStore.h"
#include "tests/support/PumpedHandOff.h"

namespace linepair {

// The other end of the line, driven by the test without the component.
class FarEnd {
 public:
  virtual ~FarEnd() = default;
  // Writes all of bytes, waiting while the line is full; false when the line fails or stop
  // is raised first.
  virtual bool Write(std::string_view bytes, const std::atomic<bool>& stop) = 0;
  // At most max bytes of what arrives within timeoutMs; empty when nothing did.
  virtual std::string ReadSome(size_t max, int timeoutMs) = 0;
  // Hangs the line up as the port sees it, once the port has taken from its driver all that
  // was written to it: a pty drops what it still holds when its peer goes. False when the
  // port does not take it within a few seconds.
  virtual bool HangUpOnceDelivered() = 0;
  // The bit rate the port's side of the line is set to, read from the Linux side.
  virtual uint32_t PortLineBaud() = 0;

  bool Write(std::string_view bytes) {
    std::atomic<bool> never{false};
    return Write(bytes, never);
  }
};

// A port name the component opens and the far end of the same line. Without a far end the
// reason says why: a skip when this machine offers no pairs at all, else a failure. A line
// looped back on itself (a UART in its loopback mode) gives the port what the far end writes
// and also what the port sends: nobody else reads it, and nobody hangs it up.
struct LinePair {
  std::string portName;
  std::unique_ptr<FarEnd> peer;
  std::string reason;
  bool noneOffered = false;
  bool loopback = false;
};

struct BackEnd {
  const char* name;
  LinePair (*makePair)();
};
inline void PrintTo(const BackEnd& b, std::ostream* os) {
  *os << b.name;
}

// The port is the real component over the platform's own back end.
class OnLinePair : public ::testing::TestWithParam<BackEnd> {
 protected:
  void SetUp() override;
  void TearDown() override;
  std::unique_ptr<TSerialPort> MakePort();
  std::string Joined() const;
  // A second port opens the line now: nothing holds it any more.
  bool OpensAtOnce();
  // Exactly n bytes from the far end, or fewer when they do not come within timeoutMs. On a
  // loopback the port's own receiving reads in its place: the next n bytes it took back.
  std::string ReadExactly(size_t n, int timeoutMs = 10000);

  serial::SteadyClock clock;
  support::PumpedHandOff handOff;
  support::MemoryStore store;
  LinePair line;
  std::vector<std::string> clusters;
  size_t received = 0;
  size_t readBack = 0;  // of received, what ReadExactly has given on a loopback
  std::unique_ptr<TSerialPort> port;
};

std::string Pattern(size_t n);

// The test machine's UART, named by TOVIK_MACHINE_UART; empty elsewhere, with the reason to skip.
std::string MachineUart();
inline constexpr const char* kNoMachineUart =
    "TOVIK_MACHINE_UART names no UART (tests/machine/run.sh sets it)";

}  // namespace linepair
