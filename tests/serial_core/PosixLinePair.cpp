// The line-pair body over openpty: the port opens the slave by its path, the test drives the
// master.
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "LinePairBody.h"
#include "tests/support/PtyPair.h"

namespace linepair {

// Runs the OnLinePair tests over a pseudo-terminal. MakePty creates the pair and hands the master
// descriptor to a PtyMaster, which stands in for the far end and owns that descriptor from then
// on. The slave stays closed here, and its path goes into the returned LinePair and the PtyMaster,
// which uses it to query the line.
uint32_t TtyOutputBaud(const std::string& path);  // PosixLineBaud.cpp

namespace {

class PtyMaster : public FarEnd {
 public:
  PtyMaster(int fd, std::string slavePath) : fd_(fd), slavePath_(std::move(slavePath)) {}
  ~PtyMaster() override {
    if (fd_ >= 0) close(fd_);
  }

  bool Write(std::string_view bytes, const std::atomic<bool>& stop) override {
    size_t done = 0;
    while (done < bytes.size()) {
      if (stop) return false;
      pollfd p{fd_, POLLOUT, 0};
      // The 50 ms limit bounds how long a full line can delay noticing stop.
      if (poll(&p, 1, 50) <= 0) continue;
      ssize_t w = write(fd_, bytes.data() + done, bytes.size() - done);
      if (w < 0 && errno != EAGAIN) return false;
      // A write may be partial: if 4 of 10 bytes go, the next pass sends the remaining 6 from
      // offset 4.
      if (w > 0) done += size_t(w);
    }
    return true;
  }

  std::string ReadSome(size_t max, int timeoutMs) override {
    pollfd p{fd_, POLLIN, 0};
    // A timeout, a poll error or a hang-up with nothing left to read all give an empty string.
    if (poll(&p, 1, timeoutMs) <= 0 || !(p.revents & POLLIN)) return {};
    std::string s(max, '\0');
    ssize_t r = read(fd_, s.data(), max);
    s.resize(r > 0 ? size_t(r) : 0);
    return s;
  }

  bool HangUpOnceDelivered() override {
    int view = open(slavePath_.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
    if (view < 0) return false;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Hanging up waits until the slave's input is drained; after ten seconds it gives up with the
    // master still open.
    while (!support::SlaveHoldsNothing(view)) {
      if (std::chrono::steady_clock::now() > end) {
        close(view);
        return false;
      }
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    close(view);
    close(fd_);
    // Keeps the destructor from closing the descriptor again.
    fd_ = -1;
    return true;
  }

  uint32_t PortLineBaud() override { return TtyOutputBaud(slavePath_); }

 private:
  int fd_;
  std::string slavePath_;
};

LinePair MakePty() {
  support::PtyPair pair(support::PtyPair::Master::NonBlocking, support::PtyPair::Slave::Closed,
                        support::PtyPair::Line::Cooked);  // the component opens the slave by name
  if (!pair.ok()) return {"", nullptr, "openpty failed", false};
  return {pair.path(), std::make_unique<PtyMaster>(pair.TakeMaster(), pair.path()), "", false};
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(Posix, OnLinePair, ::testing::Values(BackEnd{"PosixPty", MakePty}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace linepair
