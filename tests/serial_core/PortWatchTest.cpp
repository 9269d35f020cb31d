// The watch for a port's device, one look at a time and without the worker: what the threaded
// tests of the port cannot time, a look overtaken by the GUI thread's own moves among them.
#include "serial/core/PortWatch.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <ostream>
#include <string>

#include "FakeLine.h"
#include "serial/core/PortName.h"

namespace {

using serial::DeviceId;
using serial::PortWatch;
using Tell = PortWatch::Tell;

DeviceId Adapter(const char* serialNumber, uint64_t node) {
  DeviceId id;
  id.kind = DeviceId::Kind::kUsb;
  id.node = {1, node, 0};
  id.usb = {"0403", "6001", serialNumber, "00", "0", "1-2"};
  return id;
}

class Watch : public ::testing::Test {
 protected:
  Watch() { lines["ttyUSB0"].id = lost; }
  // One look of the worker, taken as it takes them: due, seen without the lock, then taken.
  Tell LookOnce() {
    const std::optional<PortWatch::Look> look = watch.Due();
    if (!look) return Tell::kNothing;
    return watch.Seen(*look, PortWatch::See(devices, *look));
  }
  void Put(const DeviceId& id) { lines["ttyUSB0"].id = id; }

  fake::SimTime time;
  std::map<std::string, fake::Line> lines;
  fake::SimFactory devices{time, lines};
  const DeviceId lost = Adapter("A1", 100);
  PortWatch watch;
};

// A look that the GUI thread overtook, by ending the watch or starting it anew, tells nothing,
// and what it saw is not kept.
TEST_F(Watch, ALookOvertakenByTheGuiThreadTellsNothing) {
  watch.Start("ttyUSB0", &lost);
  lines["ttyUSB0"].present = false;
  std::optional<PortWatch::Look> look = watch.Due();
  ASSERT_TRUE(look);
  const PortWatch::Sight gone = PortWatch::See(devices, *look);
  watch.Stop();
  EXPECT_EQ(watch.Seen(*look, gone), Tell::kNothing);
  EXPECT_FALSE(watch.Holds(look->gen));
  watch.Start("ttyUSB0", &lost);
  EXPECT_EQ(watch.Seen(*look, gone), Tell::kNothing);
  EXPECT_FALSE(watch.Due()->sawAbsent);
  EXPECT_EQ(LookOnce(), Tell::kNothing);
  EXPECT_TRUE(watch.Due()->sawAbsent);
}

// One retry at a time: no look while the GUI thread has one to run, and the next look once it
// has run and the device did not open after all.
TEST_F(Watch, NoLookWhileARetryIsOnItsWay) {
  watch.Start("ttyUSB0", &lost);
  Put(Adapter("A1", 101));
  const int looks = lines["ttyUSB0"].presenceLooks;
  EXPECT_EQ(LookOnce(), Tell::kRetry);
  EXPECT_FALSE(watch.Due());
  EXPECT_EQ(LookOnce(), Tell::kNothing);
  EXPECT_EQ(lines["ttyUSB0"].presenceLooks, looks + 1);
  watch.RetryTaken();
  EXPECT_EQ(LookOnce(), Tell::kRetry);
}

// Other adapters on the name: the worker posts each once in a row, the operator hears of each
// once in a row, and the awaited one is never told as another.
TEST_F(Watch, EachOtherDeviceIsToldOnceInARow) {
  watch.Start("ttyUSB0", &lost);
  const DeviceId b = Adapter("B7", 200), c = Adapter("C3", 300);
  std::string posted, told;
  for (const DeviceId& id : {b, b, c, b}) {
    Put(id);
    const bool post = LookOnce() == Tell::kOther;
    posted += post ? id.usb.serial + " " : "- ";
    told += watch.TellOther(id) ? id.usb.serial + " " : "- ";
    EXPECT_EQ(watch.Other(), id);
  }
  EXPECT_EQ(posted, "B7 - C3 B7 ");
  EXPECT_EQ(told, "B7 - C3 B7 ");
  EXPECT_FALSE(watch.TellOther(Adapter("A1", 400)));
  EXPECT_FALSE(watch.TellOther(DeviceId{}));
  // A watch started anew tells again what it meets.
  watch.Stop();
  watch.Start("ttyUSB1", &lost);
  EXPECT_EQ(watch.Other(), DeviceId{});
  EXPECT_TRUE(watch.TellOther(b));
}

// "OK" again on the name watched leaves the watch as it was: the device awaited and the name
// seen gone hold.
TEST_F(Watch, StartingOnTheNameWatchedKeepsTheWatch) {
  watch.Start("ttyUSB0", &lost);
  lines["ttyUSB0"].present = false;
  EXPECT_EQ(LookOnce(), Tell::kNothing);
  const uint64_t gen = watch.Gen();
  EXPECT_FALSE(watch.Start("ttyUSB0", nullptr));
  EXPECT_EQ(watch.Gen(), gen);
  EXPECT_EQ(watch.Awaited(), lost);
  EXPECT_TRUE(watch.Due()->sawAbsent);
  EXPECT_TRUE(watch.Start("ttyUSB1", nullptr));
  EXPECT_EQ(watch.Awaited(), DeviceId{});
}

// The open that follows a look takes only what the look would: the device awaited, made anew;
// with nothing awaited, anything.
TEST_F(Watch, TheOpenTakesWhatTheLookWould) {
  watch.Start("ttyUSB0", nullptr);
  EXPECT_FALSE(watch.Acceptance());
  watch.Stop();
  watch.Start("ttyUSB0", &lost);
  const serial::DeviceFactory::Accept accept = watch.Acceptance();
  ASSERT_TRUE(accept);
  EXPECT_FALSE(accept(lost));
  EXPECT_TRUE(accept(Adapter("A1", 101)));
  EXPECT_FALSE(accept(Adapter("B7", 101)));
}

struct FailureCase {
  serial::OpenFault fault;
  const char* port;
  bool watched;
};

void PrintTo(const FailureCase& c, std::ostream* os) {
  *os << "fault " << int(c.fault) << " on " << c.port;
}

class WatchAfterFailure : public ::testing::TestWithParam<FailureCase> {};

// Missing and busy ports are watched; a refusal the user must mend, and a bare pty number, not.
TEST_P(WatchAfterFailure, OnlyAMissingOrBusyPort) {
  const FailureCase& c = GetParam();
  if (std::string(c.port) == "/dev/pts/3" && !serial::IsPtyNumber(c.port))
    GTEST_SKIP() << "this system has no pty numbers";
  serial::OpenFailure why;
  why.fault = c.fault;
  EXPECT_EQ(PortWatch::AfterFailure(why, c.port), c.watched);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, WatchAfterFailure,
    ::testing::Values(FailureCase{serial::OpenFault::kNoDevice, "ttyUSB0", true},
                      FailureCase{serial::OpenFault::kBusy, "ttyUSB0", true},
                      FailureCase{serial::OpenFault::kPermission, "ttyUSB0", false},
                      FailureCase{serial::OpenFault::kDeniedOrBusy, "ttyUSB0", false},
                      FailureCase{serial::OpenFault::kNotSerial, "ttyUSB0", false},
                      FailureCase{serial::OpenFault::kOther, "ttyUSB0", false},
                      FailureCase{serial::OpenFault::kNoDevice, "/dev/pts/3", false},
                      FailureCase{serial::OpenFault::kBusy, "/dev/pts/3", false}));

}  // namespace
