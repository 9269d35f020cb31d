// The serial core on the ftdi_sio driver inside the test machine (run.sh): QEMU's FTDI adapter
// unplugged and plugged by the host through QEMU's monitor, at the test's asking. The same
// adapter comes back under its name and under another; another adapter on the name is never
// opened. Elsewhere it skips.
#include <gtest/gtest.h>
#include <unistd.h>

#include <dirent.h>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>

#include "serial/core/Clock.h"
#include "serial/core/Device.h"
#include "serial/core/SerialPort.h"
#include "tests/support/MemoryStore.h"
#include "tests/support/PumpedHandOff.h"

namespace {

constexpr int kBoundMs = 60000;  // against a hang; the emulated machine is slow, not this slow

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

int OpenDescriptors() {
  int n = 0;
  if (DIR* d = opendir("/proc/self/fd")) {
    while (readdir(d)) ++n;
    closedir(d);
  }
  return n;
}

long ResidentKb() {
  std::ifstream status("/proc/self/status");
  std::string key;
  long kb = 0;
  while (status >> key)
    if (key == "VmRSS:" && status >> kb) break;
  return kb;
}

// Under AddressSanitizer freed blocks are held back and its allocator grows on its own, so the
// resident size says nothing of what was kept: there the heap in use, as it counts it, stands for
// the memory. Elsewhere the symbol is absent.
extern "C" size_t __sanitizer_get_current_allocated_bytes() __attribute__((weak));

long MemoryKb() {
  if (__sanitizer_get_current_allocated_bytes)
    return long(__sanitizer_get_current_allocated_bytes() / 1024);
  return ResidentKb();
}

class UsbPlug : public ::testing::Test {
 protected:
  void SetUp() override {
    out_ = Env("TOVIK_MACHINE_OUT");
    if (out_.empty() || (access("/dev/ttyUSB0", F_OK) != 0 && access("/dev/ttyUSB1", F_OK) != 0))
      GTEST_SKIP() << "no adapter on ttyUSB0 or ttyUSB1, or TOVIK_MACHINE_OUT unset (run.sh)";
    port_ =
        std::make_unique<TSerialPort>(serial::MakeSystemDeviceFactory(), clock_, handOff_, store_);
    port_->OnPortEvent = [this](TSerialPort*, const serial::PortEvent& e) {
      events_.push_back(e.kind);
    };
  }

  // Asks the host to run a monitor command and waits for its answer.
  bool Host(const std::string& command) {
    const std::string n = std::to_string(++asked_);
    {
      std::ofstream req(out_ + "/usb.req." + n + ".tmp");
      req << command << "\n";
    }
    std::rename((out_ + "/usb.req." + n + ".tmp").c_str(), (out_ + "/usb.req." + n).c_str());
    return handOff_.PumpUntil([&] { return access((out_ + "/usb.ack." + n).c_str(), F_OK) == 0; },
                              kBoundMs);
  }
  bool Until(const std::function<bool()>& done, int boundMs = kBoundMs) {
    return handOff_.PumpUntil(done, boundMs);
  }
  // Plugs an adapter in until done holds: QEMU refuses a device_add that comes while the
  // device_del of the same id is still under way, and nothing tells the machine so.
  bool Plug(const std::string& serialNumber, const std::function<bool()>& done) {
    for (int i = 0; i < 6; ++i)
      if (Host("plug " + serialNumber) && Until(done, kBoundMs / 6)) return true;
    return false;
  }

  std::string out_;
  static inline int asked_ = 0;  // the host answers requests in order, across the tests
  serial::SteadyClock clock_;
  support::PumpedHandOff handOff_;
  support::MemoryStore store_;
  std::unique_ptr<TSerialPort> port_;
  std::vector<serial::PortEvent::Kind> events_;
};

TEST_F(UsbPlug, TheSameAdapterOnlyUnderItsNameOrAnother) {
  port_->SetCommPort("ttyUSB0");
  port_->SetActive(true);
  ASSERT_TRUE(port_->Active());
  ASSERT_EQ(port_->RecordedDevice().kind, serial::DeviceId::Kind::kUsb);
  EXPECT_EQ(port_->RecordedDevice().usb.serial, "AAA111");
  EXPECT_EQ(port_->RecordedDevice().usb.vendor, "0403");

  // The default frame through the adapter to the host's display.
  const std::string frame =
      "\x02"
      "0000001234\x03";
  EXPECT_EQ(port_->Send(frame), serial::SendBlock::kNone);
  ASSERT_TRUE(Until([&] { return !port_->SendInProgress(); }));
  ASSERT_TRUE(Host("frame-sent"));

  // Pulled out and put back: the same adapter under its name.
  ASSERT_TRUE(Host("unplug AAA111"));
  ASSERT_TRUE(Until([&] { return port_->State() == serial::PortState::kLost; }));
  EXPECT_TRUE(port_->Watching());
  ASSERT_TRUE(Plug("AAA111", [&] { return port_->State() == serial::PortState::kOpen; }));
  EXPECT_TRUE(port_->MovedTo().empty());

  // Another adapter takes the name: told, never opened.
  ASSERT_TRUE(Host("unplug AAA111"));
  ASSERT_TRUE(Until([&] { return port_->State() == serial::PortState::kLost; }));
  ASSERT_TRUE(Plug("BBB222", [&] { return port_->OtherDevice().usb.serial == "BBB222"; }));
  EXPECT_FALSE(port_->Active());
  EXPECT_EQ(port_->State(), serial::PortState::kLost);

  // The first adapter back while the other holds ttyUSB0: used under its new name.
  ASSERT_TRUE(Plug("AAA111", [&] { return port_->State() == serial::PortState::kOpen; }));
  EXPECT_EQ(port_->MovedTo(), "/dev/ttyUSB1");
  EXPECT_EQ(port_->CommPort(), "ttyUSB0");
  EXPECT_EQ(port_->RecordedDevice().usb.serial, "AAA111");
  port_->SetActive(false);
  ASSERT_TRUE(Host("unplug BBB222"));
}

// Twenty times pulled out and put back: nothing of the lost lines is left behind.
TEST_F(UsbPlug, TwentyReturnsLeaveNothingBehind) {
  // Back on ttyUSB0 first, where the earlier test may have left it as ttyUSB1.
  if (access("/dev/ttyUSB0", F_OK) != 0) {
    ASSERT_TRUE(Host("unplug AAA111"));
    ASSERT_TRUE(Until([] { return access("/dev/ttyUSB1", F_OK) != 0; }));
    ASSERT_TRUE(Plug("AAA111", [] { return access("/dev/ttyUSB0", F_OK) == 0; }));
  }
  port_->SetCommPort("ttyUSB0");
  port_->SetActive(true);
  ASSERT_TRUE(port_->Active());
  auto cycle = [&] {
    return Host("unplug AAA111") &&
           Until([&] { return port_->State() == serial::PortState::kLost; }) &&
           Plug("AAA111", [&] { return port_->State() == serial::PortState::kOpen; });
  };
  ASSERT_TRUE(cycle());  // the first return's one-time allocations before the count
  // Every other time in another port of the hub: still the same adapter.
  bool elsewhere = false;
  auto cycleElsewhere = [&] {
    elsewhere = !elsewhere;
    if (!elsewhere) return cycle();
    return Host("unplug AAA111") &&
           Until([&] { return port_->State() == serial::PortState::kLost; }) &&
           Plug("AAA111 at 4", [&] { return port_->State() == serial::PortState::kOpen; });
  };
  const int descriptors = OpenDescriptors();
  const long kb = MemoryKb();
  for (int i = 0; i < 20; ++i) ASSERT_TRUE(cycleElsewhere()) << "cycle " << i;
  EXPECT_TRUE(port_->MovedTo().empty());
  EXPECT_EQ(OpenDescriptors(), descriptors);
  EXPECT_LE(MemoryKb(), kb + 1024) << "from " << kb << " kB";
  std::cout << "after 20 returns: " << OpenDescriptors() << " descriptors (" << descriptors
            << " before), " << MemoryKb() << " kB of memory (" << kb << " before)\n";
}

// A megabyte each way through the adapter, the host's end playing the far side: nothing lost
// or reordered.
TEST_F(UsbPlug, AMegabyteEachWay) {
  constexpr size_t kSize = 1 << 20;
  std::string pattern(kSize, '\0');
  for (size_t i = 0; i < kSize; ++i) pattern[i] = char((i * 7 + i / 251) & 0xFF);
  {
    std::ofstream file(out_ + "/bulk.bin", std::ios::binary);
    file.write(pattern.data(), std::streamsize(pattern.size()));
  }
  port_->SetCommPort("ttyUSB0");
  port_->SetBaudRate(115200);
  std::string received;
  port_->OnRxClusterEvent = [&](TSerialPort* p) { received += p->TakeNextCluster(); };
  port_->SetActive(true);
  ASSERT_TRUE(port_->Active());
  ASSERT_TRUE(Host("bulk"));  // the host reads a megabyte and writes its own
  EXPECT_EQ(port_->Send(pattern), serial::SendBlock::kNone);
  ASSERT_TRUE(
      Until([&] { return received.size() >= kSize && !port_->SendInProgress(); }, 4 * kBoundMs))
      << received.size() << " bytes received";
  EXPECT_TRUE(received == pattern) << "the bytes received differ from those sent";
  ASSERT_TRUE(Host("bulk-check"));
  EXPECT_EQ(access((out_ + "/bulk.ok").c_str(), F_OK), 0) << "the host's megabyte differs";
}

}  // namespace
