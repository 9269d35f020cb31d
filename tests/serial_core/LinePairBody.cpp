// The component on a real line pair: bytes, order, clusters, hang-ups, exclusive opening, write
// time-outs, closing under load and the bit rate the line takes.
#include "LinePairBody.h"

#include <chrono>
#include <cstdlib>
#include <thread>

namespace linepair {

std::string Pattern(size_t n) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = char(i * 7 + i / 251);
  return s;
}

std::string MachineUart() {
  const char* path = std::getenv("TOVIK_MACHINE_UART");
  return path ? path : "";
}

void OnLinePair::SetUp() {
  line = GetParam().makePair();
  if (!line.peer && line.noneOffered) GTEST_SKIP() << line.reason;
  ASSERT_TRUE(line.peer) << line.reason;
  port = MakePort();
  port->OnRxClusterEvent = [this](TSerialPort* p) {
    clusters.push_back(p->TakeNextCluster());
    received += clusters.back().size();
  };
  port->SetCommPort(line.portName);
}

void OnLinePair::TearDown() {
  port.reset();
  line.peer.reset();
}

std::unique_ptr<TSerialPort> OnLinePair::MakePort() {
  return std::make_unique<TSerialPort>(serial::MakeSystemDeviceFactory(), clock, handOff, store);
}

bool OnLinePair::OpensAtOnce() {
  auto other = MakePort();
  other->SetCommPort(line.portName);
  other->SetActive(true);
  return other->Active();
}

std::string OnLinePair::Joined() const {
  std::string all;
  for (const auto& c : clusters) all += c;
  return all;
}

std::string OnLinePair::ReadExactly(size_t n, int timeoutMs) {
  if (line.loopback) {
    handOff.PumpUntil([&] { return received >= readBack + n; }, timeoutMs);
    std::string s = Joined().substr(readBack, n);
    readBack += s.size();
    return s;
  }
  std::string s;
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (s.size() < n && std::chrono::steady_clock::now() < end)
    s += line.peer->ReadSome(n - s.size(), 50);
  return s;
}

// What a line looped back on itself cannot show: the test is skipped there, saying why.
#define SKIP_ON_LOOPBACK(why) \
  if (line.loopback) GTEST_SKIP() << "on a loopback " << why

TEST_P(OnLinePair, SentBytesGoOutExactly) {
  port->SetActive(true);
  ASSERT_TRUE(port->Active());
  std::string all(256, '\0');
  for (int i = 0; i < 256; ++i) all[i] = char(i);
  port->Send(all);
  EXPECT_EQ(ReadExactly(all.size()), all);
  ASSERT_TRUE(handOff.PumpUntil([&] { return !port->SendInProgress(); }));
  port->Send(std::string(1, '\0'));
  EXPECT_EQ(ReadExactly(1), std::string(1, '\0'));
}

TEST_P(OnLinePair, QuietLineClosesCluster) {
  port->SetRTOExtraDelayTime(20);
  port->SetActive(true);
  ASSERT_TRUE(line.peer->Write(std::string("he\0lo\xFF", 6)));
  ASSERT_TRUE(handOff.PumpUntil([&] { return !clusters.empty(); }));
  EXPECT_EQ(clusters[0], std::string("he\0lo\xFF", 6));
}

// A reply sent by the handler goes out on the line, though no byte follows to wake the port.
// That it leaves before the next line check is shown against the simulated clock (PortRules).
TEST_P(OnLinePair, HandlerReplyGoesOut) {
  SKIP_ON_LOOPBACK("the reply comes back to the handler, which answers it again");
  port->OnRxClusterEvent = [&](TSerialPort* p) {
    clusters.push_back(p->TakeNextCluster());
    p->Send("pong");
    // Time for the worker to see the send and find the cluster not yet taken.
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  };
  port->SetActive(true);
  ASSERT_TRUE(line.peer->Write("ping"));
  ASSERT_TRUE(handOff.PumpUntil([&] { return !clusters.empty(); }));
  EXPECT_EQ(ReadExactly(4), "pong");
}

TEST_P(OnLinePair, ClusterSizeCutsALongBurst) {
  port->SetRTOExtraDelayTime(60000);  // the quiet-line rule never fires here
  port->SetClusterSize(8192);
  port->SetActive(true);
  std::string data = Pattern(8192);
  std::thread writer([&] { line.peer->Write(data); });
  bool ok = handOff.PumpUntil([&] { return !clusters.empty(); }, 10000);
  writer.join();
  ASSERT_TRUE(ok);
  EXPECT_EQ(clusters[0], data);
}

TEST_P(OnLinePair, MebibyteArrivesWholeAndInOrder) {
  port->SetRTOExtraDelayTime(50);
  port->SetActive(true);
  std::string data = Pattern(1 << 20);
  std::thread writer([&] { line.peer->Write(data); });
  bool ok = handOff.PumpUntil([&] { return received >= data.size(); }, 60000);
  writer.join();
  ASSERT_TRUE(ok) << received;
  EXPECT_TRUE(Joined() == data);
}

// A fast sender does not wait for a busy GUI thread: the line is drained during the hand-off.
TEST_P(OnLinePair, SenderIsNotHeldUpByABusyHandler) {
  port->SetClusterSize(1);
  std::atomic<bool> written{false};
  bool first = true, writtenWhileBusy = false;
  port->OnRxClusterEvent = [&](TSerialPort* p) {
    if (first) {
      first = false;
      auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      while (!written && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      writtenWhileBusy = written;
    }
    clusters.push_back(p->TakeNextCluster());
    received += clusters.back().size();
  };
  port->SetActive(true);
  ASSERT_TRUE(port->Active());
  std::string data = Pattern(256 * 1024);
  std::thread writer([&] {
    line.peer->Write(data);
    written = true;
  });
  bool ok = handOff.PumpUntil([&] { return received >= data.size(); }, 30000);
  written = true;  // lets a handler still waiting go when the write never finished
  writer.join();
  EXPECT_TRUE(writtenWhileBusy) << "the sender waited for the handler";
  ASSERT_TRUE(ok) << received;
  EXPECT_TRUE(Joined() == data);
}

TEST_P(OnLinePair, PeerClosingMidStreamDeliversWhatCameThenCloses) {
  SKIP_ON_LOOPBACK("no far end is there to hang the line up");
  port->SetRTOExtraDelayTime(60000);  // only ClusterSize or the hang-up closes a cluster
  port->SetClusterSize(6000);
  std::atomic<size_t> handed{0};
  port->OnRxClusterEvent = [&](TSerialPort* p) {
    clusters.push_back(p->TakeNextCluster());
    handed += clusters.back().size();
  };
  port->SetActive(true);
  ASSERT_TRUE(port->Active());
  std::string data = Pattern(10000);
  std::atomic<bool> hungUp{false};
  std::thread writer([&] {
    line.peer->Write(data.substr(0, 7000));
    while (handed < 6000) std::this_thread::yield();
    line.peer->Write(data.substr(7000));
    hungUp = line.peer->HangUpOnceDelivered();
  });
  bool ok = handOff.PumpUntil([&] { return !port->Active(); }, 15000);
  writer.join();
  ASSERT_TRUE(hungUp);
  ASSERT_TRUE(ok);
  ASSERT_EQ(clusters.size(), 2u);
  EXPECT_TRUE(Joined() == data) << Joined().size();
}

TEST_P(OnLinePair, PortHeldByAnotherIsAFailedOpen) {
  port->SetActive(true);
  ASSERT_TRUE(port->Active());
  auto second = MakePort();
  second->SetCommPort(line.portName);
  second->SetActive(true);
  EXPECT_FALSE(second->Active());
  port->SetActive(false);
  second->SetActive(true);
  EXPECT_TRUE(second->Active());
}

TEST_P(OnLinePair, ClosingUnderFloodIsPromptAndRaisesNothingAfter) {
  port->SetClusterSize(64);
  port->SetActive(true);
  std::atomic<bool> stop{false};
  std::thread writer([&] {
    std::string chunk = Pattern(4096);
    while (line.peer->Write(chunk, stop)) {
    }
  });
  // A failed assertion below must not leave the writer running into std::terminate.
  struct StopWriter {
    std::atomic<bool>& stop;
    std::thread& writer;
    ~StopWriter() {
      stop = true;
      if (writer.joinable()) writer.join();
    }
  } stopWriter{stop, writer};
  // The line's bound: an emulated UART under a sanitizer takes seconds for these.
  ASSERT_TRUE(handOff.PumpUntil([&] { return clusters.size() >= 20; }, support::kLineBoundMs));
  // The worker is now likely waiting on a hand-off nobody pumps. Closing releases it: the line
  // is free as soon as closing returns, where a worker still held would keep it.
  port->SetActive(false);
  EXPECT_TRUE(OpensAtOnce());
  // Whatever the worker posted before it stopped runs now, and hands nothing over.
  size_t seen = clusters.size();
  ASSERT_TRUE(handOff.PumpPostedSoFar());
  EXPECT_EQ(clusters.size(), seen);
  port->SetActive(true);
  ASSERT_TRUE(handOff.PumpUntil([&] { return clusters.size() > seen; }, support::kLineBoundMs));
  port.reset();  // exit with the port open
  EXPECT_TRUE(OpensAtOnce());
  stop = true;
  writer.join();
  handOff.RunPosted();  // left-over hand-offs find the component gone and do nothing
}

// Nobody reads while a mebibyte goes out: the line fills and the time-out ends the send with
// what the line took; the next send goes out right after it.
TEST_P(OnLinePair, WriteTimeOutEndsWithWhatWentOut) {
  SKIP_ON_LOOPBACK("the port reads back what it sends: the line never fills for want of a reader");
  port->SetXTOAuto(false);
  port->SetWTOCharDelayTime(0);
  port->SetWTOExtraDelayTime(300);
  port->SetActive(true);
  std::string data = Pattern(1 << 20);
  port->Send(data);
  ASSERT_TRUE(handOff.PumpUntil([&] { return !port->SendInProgress(); }, 10000));
  const std::string next("\x01next\x00\x02", 7);
  port->Send(next);
  std::string got;
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!got.ends_with(next) && std::chrono::steady_clock::now() < end)
    got += line.peer->ReadSome(1 << 16, 50);
  ASSERT_TRUE(got.ends_with(next)) << got.size();
  size_t cut = got.size() - next.size();
  EXPECT_GT(cut, 0u);
  EXPECT_LT(cut, data.size());
  EXPECT_TRUE(got.compare(0, cut, data, 0, cut) == 0);
}

TEST_P(OnLinePair, StandardBaudRateReachesTheLine) {
  port->SetActive(true);
  ASSERT_TRUE(port->Active());
  EXPECT_EQ(line.peer->PortLineBaud(), 9600u);
  port->SetBaudRate(115200);
  EXPECT_EQ(line.peer->PortLineBaud(), 115200u);
}

}  // namespace linepair
