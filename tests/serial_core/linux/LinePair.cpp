// The line-pair body over openpty: the port opens the slave by its path, the test drives the
// master. In the test machine also over a real UART looped back on itself.
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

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

// A second descriptor on the UART, holding it in its loopback mode while it stays open (the
// 8250's TIOCM_LOOP): what it writes goes through the driver and the chip and comes back to the
// port. Bytes the port sends come back to the port, so this end reads nothing.
class UartLoop : public FarEnd {
 public:
  UartLoop(std::string path, int fd) : path_(std::move(path)), fd_(fd) {}
  ~UartLoop() override {
    int loop = kLoop;
    ioctl(fd_, TIOCMBIC, &loop);
    close(fd_);
  }
  bool Write(std::string_view bytes, const std::atomic<bool>& stop) override {
    return support::WriteAll(fd_, bytes, [&stop] { return !stop; });
  }
  std::string ReadSome(size_t, int) override { return {}; }
  bool HangUpOnceDelivered() override { return false; }
  uint32_t PortLineBaud() override { return TtyOutputBaud(path_); }

  static constexpr int kLoop = 0x8000;  // the kernel's TIOCM_LOOP, which <sys/ioctl.h> leaves out

 private:
  std::string path_;
  int fd_;
};

LinePair MakeUart() {
  const std::string path = MachineUart();
  if (path.empty()) return {"", nullptr, kNoMachineUart, true};
  // Not waiting for a carrier the loop has not raised yet.
  const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return {"", nullptr, "cannot open " + path, false};
  auto far = std::make_unique<UartLoop>(path, fd);
  int loop = UartLoop::kLoop;
  if (ioctl(fd, TIOCMBIS, &loop) != 0) return {"", nullptr, path + " takes no loopback", false};
  return {path, std::move(far), "", false, true};
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(Posix, OnLinePair, ::testing::Values(BackEnd{"PosixPty", MakePty}),
                         [](const auto& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(Machine, OnLinePair, ::testing::Values(BackEnd{"Uart", MakeUart}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace linepair
