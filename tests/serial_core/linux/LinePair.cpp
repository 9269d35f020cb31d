// The line-pair body over openpty: the port opens the slave by its path, the test drives the
// master.
#include "tests/serial_core/LinePairBody.h"
#include "tests/support/linux/PtyPair.h"

namespace linepair {

uint32_t TtyOutputBaud(const std::string& path);  // PosixLineBaud.cpp

namespace {

class PtyMaster : public FarEnd {
 public:
  bool Write(std::string_view bytes, const std::atomic<bool>& stop) override {
    return pty.Write(bytes, [&stop] { return !stop; });
  }
  std::string ReadSome(size_t max, int timeoutMs) override { return pty.ReadSome(max, timeoutMs); }
  bool HangUpOnceDelivered() override { return pty.HangUpOnceDelivered(); }
  uint32_t PortLineBaud() override { return TtyOutputBaud(pty.path()); }

  // The component opens the slave by name and must set the line itself.
  support::PtyPair pty{support::PtyPair::Master::NonBlocking, support::PtyPair::Slave::Closed,
                       support::PtyPair::Line::Cooked};
};

LinePair MakePty() {
  auto far = std::make_unique<PtyMaster>();
  if (!far->pty.ok()) return {"", nullptr, "openpty failed", false};
  std::string path = far->pty.path();
  return {std::move(path), std::move(far), "", false};
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(Posix, OnLinePair, ::testing::Values(BackEnd{"PosixPty", MakePty}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace linepair
