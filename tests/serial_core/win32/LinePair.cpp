// The line-pair body under Wine: run.sh starts socat pty pairs and maps both ends of each to
// COM ports (tests/support/win32/ComPair.h).
#include <windows.h>

#include <memory>
#include <string>

#include "serial/core/Clock.h"
#include "serial/core/Device.h"
#include "serial/core/SerialPort.h"
#include "tests/serial_core/LinePairBody.h"
#include "tests/support/CountedLooks.h"
#include "tests/support/win32/ComPair.h"

namespace linepair {
namespace {

using support::Env;
using support::OpenComm;

class ComEnd : public FarEnd {
 public:
  explicit ComEnd(std::unique_ptr<support::ComFar> com) : far_(std::move(com)) {}

  bool Write(std::string_view bytes, const std::atomic<bool>& stop) override {
    return far_->Write(bytes, [&] { return !stop; });
  }
  std::string ReadSome(size_t max, int timeoutMs) override {
    return far_->ReadSome(max, timeoutMs);
  }
  bool HangUpOnceDelivered() override { return far_->HangUpOnceDelivered(); }
  uint32_t PortLineBaud() override { return far_->PortLineBaud(); }

 private:
  std::unique_ptr<support::ComFar> far_;
};

LinePair NextComPair() {
  std::string why;
  bool none = false;
  auto com = support::ComFar::Next(why, none);
  if (!com) return {"", nullptr, why, none};
  std::string port = com->port();
  return {port, std::make_unique<ComEnd>(std::move(com)), "", false};
}

}  // namespace

TEST(WineReconnect, SocatLinkEndedAndMadeAgain) {
  std::string why;
  auto socat = support::ReturningSocat::FromEnv(why);
  if (!socat) GTEST_SKIP() << why;
  const std::string port = socat->port();
  // The first tty wineserver opens becomes its controlling terminal, whose hang-up makes it
  // dump its objects: let that be a line that stays up, not the one this test ends.
  const HANDLE first = OpenComm(Env("TOVIK_WIN_PORT"), GENERIC_READ);
  if (first != INVALID_HANDLE_VALUE) CloseHandle(first);
  ASSERT_TRUE(socat->Start());
  serial::SteadyClock clock;
  support::PumpedHandOff handOff;
  support::MemoryStore store;
  std::vector<int> kinds;
  auto* devices = new support::CountedLooks;  // the port's
  TSerialPort p(std::unique_ptr<serial::DeviceFactory>(devices), clock, handOff, store);
  p.OnPortEvent = [&](TSerialPort*, const serial::PortEvent& e) { kinds.push_back(e.kind); };
  p.SetCommPort(port);
  p.SetActive(true);
  ASSERT_TRUE(p.Active());

  socat->Stop();
  ASSERT_TRUE(handOff.PumpUntil([&] { return p.State() == serial::PortState::kLost; }));
  EXPECT_TRUE(p.Watching());
  const int lost = devices->looks;
  // The watch sees the name lead nowhere.
  ASSERT_TRUE(handOff.PumpUntil([&] { return devices->looks > lost; }, 20000));

  ASSERT_TRUE(socat->Start());
  const int back = devices->looks;
  ASSERT_TRUE(handOff.PumpUntil([&] { return p.Active(); }, 20000));
  EXPECT_LE(devices->looks, back + 1);  // at the watch's next look
  EXPECT_EQ(kinds, (std::vector<int>{serial::PortEvent::kOpened, serial::PortEvent::kLost,
                                     serial::PortEvent::kReturned}));
  p.SetActive(false);
}

INSTANTIATE_TEST_SUITE_P(Wine, OnLinePair, ::testing::Values(BackEnd{"SocatPair", NextComPair}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace linepair
