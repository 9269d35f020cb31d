// Soak driver, run by tests/soak/run.sh.
//
//   soak_driver link PORT PEER SECONDS
//     The real component (QtSerialPort) and terminal window, wired as the main window wires
//     them, on the port PORT; this program plays the device at PEER: it floods the line with
//     random bytes and checks every byte the port sends, while the GUI side sends frames back to
//     back and checks every cluster's bytes in order. Prints what moved and what was lost.
//
//   soak_driver feed PEER SECONDS
//     Floods PEER with random bytes and prints how many the other side took in each second: a
//     second with none means the program reading the line has stopped taking them.
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <QApplication>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <thread>

#include "monitor/Terminal.h"
#include "serial/QtSerial.h"

namespace {

using Clock = std::chrono::steady_clock;

// A reproducible byte stream: writer and checker each make their own copy from the seed.
class Stream {
 public:
  explicit Stream(unsigned seed) : g_(seed) {}
  char Next() { return static_cast<char>(g_() & 0xFF); }
  std::string Take(std::size_t n) {
    std::string s(n, '\0');
    for (char& c : s) c = Next();
    return s;
  }

 private:
  std::minstd_rand g_;
};

constexpr unsigned kToPortSeed = 1, kFromPortSeed = 2;

int OpenRaw(const char* path) {
  const int fd = open(path, O_RDWR | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return -1;
  termios t{};
  tcgetattr(fd, &t);
  cfmakeraw(&t);
  tcsetattr(fd, TCSANOW, &t);
  return fd;
}

long RssKb() {
  std::ifstream status("/proc/self/status");
  std::string key;
  long value = 0;
  while (status >> key) {
    if (key == "VmRSS:") {
      status >> value;
      return value;
    }
    status.ignore(1 << 16, '\n');
  }
  return 0;
}

int Feed(const char* peer, int seconds) {
  const int fd = OpenRaw(peer);
  if (fd < 0) {
    std::perror(peer);
    return 2;
  }
  Stream bytes(kToPortSeed);
  std::string chunk;
  std::size_t at = 0;
  long total = 0, slowest = -1;
  const auto end = Clock::now() + std::chrono::seconds(seconds);
  for (auto second = Clock::now(); second < end;) {
    const auto next = second + std::chrono::seconds(1);
    long moved = 0;
    while (Clock::now() < next) {
      if (at == chunk.size()) {
        chunk = bytes.Take(4096);
        at = 0;
      }
      pollfd p{fd, POLLOUT, 0};
      if (poll(&p, 1, 50) <= 0) continue;
      const ssize_t w = write(fd, chunk.data() + at, chunk.size() - at);
      if (w > 0) {
        at += static_cast<std::size_t>(w);
        moved += w;
      }
    }
    total += moved;
    slowest = slowest < 0 ? moved : std::min(slowest, moved);
    second = next;
  }
  close(fd);
  std::printf("feed: %ld bytes in %d s, slowest second %ld bytes\n", total, seconds, slowest);
  return slowest > 0 ? 0 : 1;
}

int Link(int argc, char** argv, const char* port, const char* peerPath, int seconds) {
  QApplication app(argc, argv);
  const int peer = OpenRaw(peerPath);
  if (peer < 0) {
    std::perror(peerPath);
    return 2;
  }

  TFterminal terminal;
  terminal.setVisible(true);
  QtSerialPort serial;
  serial.SetCommPort(port);

  // Device side: flood the port, and check what the port sends in order.
  std::atomic<bool> flooding{true}, stopPeer{false};
  std::atomic<long> toPort{0}, fromPortSeen{0}, fromPortBad{0};
  std::thread device([&] {
    Stream out(kToPortSeed), expect(kFromPortSeed);
    std::string chunk;
    std::size_t at = 0;
    char buf[8192];
    while (!stopPeer) {
      pollfd p{peer, short(POLLIN | (flooding ? POLLOUT : 0)), 0};
      if (poll(&p, 1, 20) <= 0) continue;
      if (p.revents & POLLIN) {
        const ssize_t r = read(peer, buf, sizeof buf);
        for (ssize_t i = 0; i < r; ++i)
          if (buf[i] != expect.Next()) ++fromPortBad;
        if (r > 0) fromPortSeen += r;
      }
      if (flooding && (p.revents & POLLOUT)) {
        if (at == chunk.size()) {
          chunk = out.Take(4096);
          at = 0;
        }
        const ssize_t w = write(peer, chunk.data() + at, chunk.size() - at);
        if (w > 0) {
          at += static_cast<std::size_t>(w);
          toPort += w;
        }
      }
    }
  });

  // GUI side: every cluster into the terminal as the main window does, and checked.
  Stream expectIn(kToPortSeed), frames(kFromPortSeed);
  std::minstd_rand lengths(3);
  long received = 0, receivedBad = 0, clusters = 0, sent = 0, frameCount = 0;
  std::size_t terminalPeak = 0;
  serial.OnRxClusterEvent = [&](TSerialPort* p) {
    if (p->NextClusterSize() < 0) return;
    const bool lineError = p->NextClusterErrorState() != 0;
    const std::string bytes = p->TakeNextCluster();
    terminal.Records().AddReceived(lineError, bytes);
    terminalPeak = std::max(terminalPeak, terminal.Terminal->Lines().DisplayLines());
    for (char c : bytes)
      if (c != expectIn.Next()) ++receivedBad;
    received += static_cast<long>(bytes.size());
    ++clusters;
  };
  serial.SetActive(true);
  if (!serial.Active()) {
    std::fprintf(stderr, "cannot open %s\n", port);
    stopPeer = true;
    device.join();
    return 2;
  }

  const auto start = Clock::now();
  const auto end = start + std::chrono::seconds(seconds);
  long rssStart = RssKb(), rssFirstHalf = 0, rssSecondHalf = 0;
  QTimer sender;
  QObject::connect(&sender, &QTimer::timeout, [&] {
    if (Clock::now() >= end || serial.SendInProgress()) return;
    const std::string frame = frames.Take(1 + lengths() % 512);
    serial.Send(frame);
    sent += static_cast<long>(frame.size());
    ++frameCount;
  });
  sender.start(0);
  QTimer sampler;
  QObject::connect(&sampler, &QTimer::timeout, [&] {
    long& peak = Clock::now() - start < (end - start) / 2 ? rssFirstHalf : rssSecondHalf;
    peak = std::max(peak, RssKb());
  });
  sampler.start(500);

  // Run, stop flooding, then let everything in flight arrive.
  QTimer finish;
  finish.setSingleShot(true);
  QObject::connect(&finish, &QTimer::timeout, [&] {
    flooding = false;
    QTimer* drain = new QTimer(&app);
    const auto bound = Clock::now() + std::chrono::seconds(30);
    QObject::connect(drain, &QTimer::timeout, [&, drain, bound] {
      if ((received == toPort && fromPortSeen == sent && !serial.SendInProgress()) ||
          Clock::now() > bound)
        app.quit();
      (void)drain;
    });
    drain->start(100);
  });
  finish.start(seconds * 1000);
  app.exec();
  stopPeer = true;
  device.join();
  serial.SetActive(false);
  close(peer);

  const long inLost = toPort - received, outLost = sent - fromPortSeen;
  std::printf(
      "receive: %ld bytes written to the line, %ld delivered in %ld clusters, "
      "%ld lost, %ld wrong\n",
      toPort.load(), received, clusters, inLost, receivedBad);
  std::printf("send: %ld bytes in %ld frames, %ld reached the line, %ld lost, %ld wrong\n", sent,
              frameCount, fromPortSeen.load(), outLost, fromPortBad.load());
  std::printf("terminal: at most %zu display lines\n", terminalPeak);
  std::printf(
      "memory: VmRSS %ld kB at start, peak %ld kB in the first half, %ld kB in the "
      "second\n",
      rssStart, rssFirstHalf, rssSecondHalf);
  // Flat: the second half may not outgrow the first by more than allocator noise.
  const bool flat = rssSecondHalf <= rssFirstHalf + rssFirstHalf / 10 + 2048;
  if (!flat) std::printf("memory grows\n");
  const bool ok = inLost == 0 && outLost == 0 && receivedBad == 0 && fromPortBad == 0 && flat &&
                  terminalPeak < TerminalLines::kDisplayLimit && toPort > 0 && sent > 0;
  return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "link" && argc == 5) return Link(argc, argv, argv[2], argv[3], std::atoi(argv[4]));
  if (mode == "feed" && argc == 4) return Feed(argv[2], std::atoi(argv[3]));
  std::fprintf(stderr, "usage: %s link PORT PEER SECONDS | feed PEER SECONDS\n", argv[0]);
  return 2;
}
