// Receive throughput of the port component on a pty pair flooded by a writer, as a ratio to a
// plain poll-and-read loop on another pty pair in the same run. Every byte is checked.
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "serial/core/Clock.h"
#include "serial/core/Device.h"
#include "serial/core/HandOff.h"
#include "serial/core/SerialPort.h"
#include "serial/core/SettingsStore.h"

namespace {

constexpr size_t kBytes = 32u << 20;

char PatternAt(size_t i) {
  return char(i * 7 + i / 251);
}

void Flood(int fd) {
  std::string chunk(1 << 16, '\0');
  for (size_t sent = 0; sent < kBytes;) {
    size_t n = std::min(chunk.size(), kBytes - sent);
    for (size_t i = 0; i < n; ++i) chunk[i] = PatternAt(sent + i);
    for (size_t done = 0; done < n;) {
      ssize_t w = write(fd, chunk.data() + done, n - done);
      if (w <= 0) return;
      done += size_t(w);
    }
    sent += n;
  }
}

struct Pair {
  int master, slave;
  std::string name;
};
Pair MakePair() {
  Pair p{-1, -1, {}};
  char name[256] = {};
  openpty(&p.master, &p.slave, name, nullptr, nullptr);
  p.name = name;
  return p;
}

double PlainLoopSeconds() {
  Pair p = MakePair();
  termios t{};
  tcgetattr(p.slave, &t);
  cfmakeraw(&t);
  tcsetattr(p.slave, TCSANOW, &t);
  auto start = std::chrono::steady_clock::now();
  std::thread writer(Flood, p.master);
  std::string buf(16384, '\0');
  size_t got = 0;
  bool ok = true;
  pollfd pf{p.slave, POLLIN, 0};
  while (got < kBytes && poll(&pf, 1, 1000) > 0) {
    ssize_t r = read(p.slave, buf.data(), buf.size());
    if (r <= 0) break;
    for (ssize_t i = 0; i < r; ++i) ok &= buf[size_t(i)] == PatternAt(got + size_t(i));
    got += size_t(r);
  }
  double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  writer.join();
  close(p.master);
  close(p.slave);
  if (!ok || got != kBytes) std::printf("plain loop: %zu of %zu bytes, ok %d\n", got, kBytes, ok);
  return s;
}

// The main thread plays the GUI thread.
class Pump : public serial::HandOff {
 public:
  void Post(std::function<void()> fn) override {
    {
      std::lock_guard lk(mu_);
      q_.push_back(std::move(fn));
    }
    cv_.notify_one();
  }
  void RunOne() {
    std::function<void()> fn;
    {
      std::unique_lock lk(mu_);
      if (!cv_.wait_for(lk, std::chrono::milliseconds(1000), [&] { return !q_.empty(); })) return;
      fn = std::move(q_.front());
      q_.pop_front();
    }
    fn();
  }

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  std::deque<std::function<void()>> q_;
};

class NoStore : public serial::SettingsStore {
 public:
  std::vector<serial::StoredValue> Load(const std::string&, const std::string&,
                                        const std::vector<std::string>& n) override {
    return std::vector<serial::StoredValue>(n.size());
  }
  bool Save(const std::string&, const std::string&, const serial::NamedTexts&) override {
    return true;
  }
};

double ComponentSeconds() {
  Pair p = MakePair();
  close(p.slave);
  serial::SteadyClock clock;
  Pump pump;
  NoStore store;
  TSerialPort port(serial::MakeSystemDeviceFactory(), clock, pump, store);
  size_t got = 0;
  bool ok = true;
  port.OnRxClusterEvent = [&](TSerialPort* s) {
    std::string c = s->TakeNextCluster();
    for (size_t i = 0; i < c.size(); ++i) ok &= c[i] == PatternAt(got + i);
    got += c.size();
  };
  port.SetCommPort(p.name);
  port.SetActive(true);
  if (!port.Active()) {
    std::printf("the component could not open %s\n", p.name.c_str());
    return 0;
  }
  auto start = std::chrono::steady_clock::now();
  std::thread writer(Flood, p.master);
  size_t last = SIZE_MAX;
  while (got < kBytes && got != last) {
    last = got;
    for (int i = 0; i < 64 && got < kBytes; ++i) pump.RunOne();
  }
  double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  port.SetActive(false);
  writer.join();
  close(p.master);
  if (!ok || got != kBytes) std::printf("component: %zu of %zu bytes, ok %d\n", got, kBytes, ok);
  return ok && got == kBytes ? s : 0;
}

}  // namespace

int main() {
  double plain = PlainLoopSeconds();
  double component = ComponentSeconds();
  if (component <= 0) return 1;
  std::printf("plain read loop: %.1f MiB/s\n", kBytes / plain / (1 << 20));
  std::printf("component:       %.1f MiB/s\n", kBytes / component / (1 << 20));
  std::printf("ratio component/plain: %.2f (target >= 0.5)\n", plain / component);
  return 0;
}
