// The repeat's timing on a real pty: 1,000 sends at 10 ms from the running main window, each
// frame's arrival at the far end against its slot from the first, beside a bare thread writing
// the same frames with sleep_until on another pair in the same run (the reference).
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <QApplication>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "common/ErrorBox.h"
#include "composer/AppShell.h"
#include "composer/AppWindows.h"
#include "composer/ZTRTp.h"
#include "tests/support/linux/PtyPair.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kSends = 1000;
constexpr int kIntervalMs = 10;
const std::string kFrame =
    "\x02"
    "0000001234\x03";

// Reads the far end until count frames have ended (their end markers), noting when each came.
std::vector<Clock::time_point> Arrivals(int fd, int count, const std::atomic<bool>& stop) {
  std::vector<Clock::time_point> times;
  char buffer[4096];
  while (int(times.size()) < count && !stop) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 100) <= 0) continue;
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    const auto now = Clock::now();
    for (ssize_t i = 0; i < n; ++i)
      if (buffer[i] == '\x03') times.push_back(now);
  }
  return times;
}

struct Figures {
  double endDriftMs = 0;               // the last frame against the last slot, from the first frame
  double p50 = 0, p99 = 0, worst = 0;  // each frame against its nearest slot
};

// Slots missed leave no frame, so each frame is set against the slot nearest to it.
// Times are from the start of the sends.
Figures Measure(const std::vector<Clock::time_point>& times, Clock::time_point start) {
  Figures f;
  std::vector<double> off;
  for (const Clock::time_point& t : times) {
    const double ms = std::chrono::duration<double, std::milli>(t - start).count();
    off.push_back(std::abs(ms - std::round(ms / kIntervalMs) * kIntervalMs));
  }
  f.endDriftMs = std::chrono::duration<double, std::milli>(times.back() - start).count() -
                 double(kSends - 1) * kIntervalMs;
  std::sort(off.begin(), off.end());
  f.p50 = off[off.size() / 2];
  f.p99 = off[off.size() * 99 / 100];
  f.worst = off.back();
  return f;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QTemporaryDir config;
  qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());

  // The reference: a bare thread keeping the same slots.
  std::vector<Clock::time_point> reference;
  Clock::time_point referenceStart;
  {
    support::PtyPair pair(support::PtyPair::Master::Blocking);
    const int slave = ::open(pair.path().c_str(), O_WRONLY | O_NOCTTY);
    if (!pair.ok() || slave < 0) return 1;
    std::atomic<bool> stop{false};
    std::thread reader([&] { reference = Arrivals(pair.master(), kSends, stop); });
    referenceStart = Clock::now();
    const auto start = referenceStart;
    for (int k = 0; k < kSends; ++k) {
      std::this_thread::sleep_until(start + std::chrono::milliseconds(k * kIntervalMs));
      if (::write(slave, kFrame.data(), kFrame.size()) != ssize_t(kFrame.size())) return 1;
    }
    reader.join();
    ::close(slave);
  }

  support::PtyPair pair(support::PtyPair::Master::Blocking);
  if (!pair.ok()) return 1;
  QApplication application(argc, argv);
  SetApplicationTitle(QString(kTovikTitle));
  CreateWindows(pair.path());
  Form1->show();
  if (!Form1->SerialPort1->Active()) {
    std::printf("the program did not open %s\n", pair.path().c_str());
    return 1;
  }
  std::atomic<bool> stop{false};
  std::vector<Clock::time_point> program;
  std::thread reader([&] { program = Arrivals(pair.master(), kSends, stop); });
  const Clock::time_point programStart = Clock::now();
  Form1->StartRepeat(kIntervalMs, kSends);
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [] {
    if (!Form1->Repeat->Running()) QCoreApplication::quit();
  });
  poll.start(100);
  application.exec();
  const RepeatSchedule::Counts counts = Form1->Repeat->Count();
  stop = int(counts.sent) < kSends;
  reader.join();
  DestroyWindows();

  if (reference.size() != std::size_t(kSends) || program.size() != std::size_t(counts.sent)) {
    std::printf("frames: reference %zu, program %zu of %u counted sent\n", reference.size(),
                program.size(), counts.sent);
    return 1;
  }
  const Figures r = Measure(reference, referenceStart), p = Measure(program, programStart);
  std::printf("%d sends at %d ms on a pty: sent %u, late %u, missed %u\n", kSends, kIntervalMs,
              counts.sent, counts.late, counts.missed);
  std::printf(
      "                 end drift   |offset from the nearest slot| p50   p99   worst (ms)\n");
  std::printf("reference thread %8.2f   %8.2f %6.2f %6.2f\n", r.endDriftMs, r.p50, r.p99, r.worst);
  std::printf("program repeat   %8.2f   %8.2f %6.2f %6.2f\n", p.endDriftMs, p.p50, p.p99, p.worst);
  std::printf("program/reference: p99 %.2f, worst %.2f; end drift within one interval: %s\n",
              p.p99 / std::max(r.p99, 0.01), p.worst / std::max(r.worst, 0.01),
              std::abs(p.endDriftMs) < kIntervalMs ? "yes" : "NO");
  return std::abs(p.endDriftMs) < kIntervalMs ? 0 : 1;
}
