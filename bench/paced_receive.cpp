// CPU of the real program receiving at real line paces: a writer paces the pattern into pty pairs
// in bursts (every 1, 10 or 25 ms, say), as a serial line at a given bit rate delivers it, and
// the user + system time the receiving process spends over the measured span is measured, split
// by thread. The receivers are the real program (started afresh for each run, its port opened
// from the command line, its terminal shown by a show command) and, on its own pair at the same
// pace and at the same time, a plain poll-and-read loop, so that both meet the same state of a
// shared machine; the figure is the ratio of the two. Each pace is run several times, each run
// printed, then the median and the worst: a cost that depends on how the bursts fall against
// the program's own timers shows as runs far from the median.
//   bench_paced_receive PROGRAM SHOW_COMMAND [seconds] [runs] [baud/period_ms...]
// SHOW_COMMAND runs through the shell once the program has its line open; it must leave the
// terminal window shown (the script gives an xdotool click on the Terminal button), or be
// "true" to measure with the terminal never shown.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "pty_flood.h"
#include "tests/support/linux/PtyPair.h"

namespace {

constexpr double kWarmUpSeconds = 2;
// A write to a receiver's line that blocks this long means it took no bytes for a while (a pty
// holds about 0.7 s of 921,600 baud's pace). On a loaded machine the plain loop is stalled so
// too: told, not counted as a failure.
constexpr double kHeldUpSeconds = 0.5;

// A line's pace: baud bit/s (10 bits a byte, 8N1) delivered in bursts every periodUs.
struct Pace {
  long baud = 921600;
  long periodUs = 10000;
};

// Bytes the line delivers by the end of the nth burst.
std::size_t DueBy(long burst, const Pace& p) {
  return std::size_t(double(burst) * double(p.periodUs) * double(p.baud) / 10.0 / 1e6);
}

std::string Slurp(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::string s;
  std::getline(in, s);
  return s;
}

// What a thread (or a group of threads) did: CPU seconds (the scheduler's own count, finer than
// the clock ticks of /proc/PID/stat), voluntary sleeps (each a wake-up after it), preemptions,
// read-family system calls (poll is not among them) and minor page faults. A spin of waits that
// return at once shows as CPU with few sleeps, extra wake-ups as sleeps, a loop on a line that
// looks readable but is empty as reads, memory given back and taken again as faults (costly on
// a virtual machine that keeps its own page tables).
struct Counts {
  double cpu = 0, sleeps = 0, preempted = 0, reads = 0, faults = 0;
  Counts& operator+=(const Counts& o) {
    cpu += o.cpu, sleeps += o.sleeps, preempted += o.preempted, reads += o.reads,
        faults += o.faults;
    return *this;
  }
  Counts operator-(const Counts& o) const {
    return {cpu - o.cpu, sleeps - o.sleeps, preempted - o.preempted, reads - o.reads,
            faults - o.faults};
  }
};

// Minor faults: the 10th field of stat, the 8th after the name's closing parenthesis.
double MinorFaults(const std::filesystem::path& stat) {
  const std::string s = Slurp(stat);
  const std::size_t close = s.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream fields(s.substr(close + 1));
  std::string f;
  for (int i = 0; i < 8 && fields >> f; ++i) {
  }
  return std::atof(f.c_str());
}

// The value after key in a /proc file of "key value" lines.
double Field(const std::filesystem::path& file, const std::string& key) {
  std::ifstream in(file);
  std::string k;
  while (in >> k) {
    if (k == key) {
      double v = 0;
      return in >> v ? v : 0;
    }
    in.ignore(1 << 20, '\n');
  }
  return 0;
}

Counts CountsOf(const std::filesystem::path& task) {
  Counts c;
  std::ifstream stat(task / "schedstat");
  double ns = 0;
  if (stat >> ns) c.cpu = ns / 1e9;
  c.sleeps = Field(task / "status", "voluntary_ctxt_switches:");
  c.preempted = Field(task / "status", "nonvoluntary_ctxt_switches:");
  c.reads = Field(task / "io", "syscr:");
  c.faults = MinorFaults(task / "stat");
  return c;
}

// A process split by thread: its first thread (the GUI's), the threads carrying the process's
// own name (the program's serial worker: Qt's and the libraries' threads name themselves), and
// the rest.
struct Usage {
  Counts gui, worker, other;
  double Cpu() const { return gui.cpu + worker.cpu + other.cpu; }
  Usage operator-(const Usage& o) const {
    return {gui - o.gui, worker - o.worker, other - o.other};
  }
};

Usage UsageOf(pid_t pid) {
  Usage u;
  const std::filesystem::path proc = "/proc/" + std::to_string(pid);
  const std::string name = Slurp(proc / "comm");
  std::error_code error;
  for (const auto& task : std::filesystem::directory_iterator(proc / "task", error)) {
    const Counts c = CountsOf(task.path());
    if (task.path().filename() == std::to_string(pid))
      u.gui += c;
    else if (Slurp(task.path() / "comm") == name)
      u.worker += c;
    else
      u.other += c;
  }
  return u;
}

struct Figures {
  Usage used;  // over the measured span
  std::size_t bytes = 0;
  double seconds = 0;
  bool ok = false;
  double blockedSeconds = 0;  // the longest a burst's write to it blocked
  double Share(double cpu) const { return 100 * cpu / std::max(seconds, 1e-9); }
  double PerMB() const { return bytes ? used.Cpu() / (double(bytes) / 1e6) : 0; }
};

// A receiving process and the master end that feeds it.
struct Receiver {
  int fd = -1;
  pid_t pid = -1;
  std::size_t sent = 0;
  std::size_t sentStart = 0;
  double longestWrite = 0;  // seconds one burst's write blocked
  Usage start;
  Figures f;
};

timespec Plus(timespec t, long ns) {
  t.tv_nsec += ns;
  while (t.tv_nsec >= 1'000'000'000) {
    t.tv_nsec -= 1'000'000'000;
    ++t.tv_sec;
  }
  return t;
}

double Seconds(const timespec& t) {
  return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Writes to every receiver at the pace for warm-up + seconds, on a schedule of absolute times
// (a late burst is followed by the next at once, so the bytes keep the pace on average);
// measures each one's CPU over the span after the warm-up. late counts bursts that went out
// after their time; false when a write failed.
bool Paced(const std::vector<Receiver*>& receivers, const Pace& pace, double seconds, long& late) {
  const long warmBursts = long(kWarmUpSeconds * 1e6 / double(pace.periodUs));
  const long bursts = warmBursts + long(seconds * 1e6 / double(pace.periodUs));
  timespec next{};
  clock_gettime(CLOCK_MONOTONIC, &next);
  std::string chunk;
  auto start = std::chrono::steady_clock::now();
  late = 0;
  for (long b = 1; b <= bursts; ++b) {
    if (b == warmBursts + 1) {
      start = std::chrono::steady_clock::now();
      for (Receiver* r : receivers) {
        r->start = UsageOf(r->pid);
        r->sentStart = r->sent;
      }
    }
    const std::size_t n = DueBy(b, pace) - DueBy(b - 1, pace);
    for (Receiver* r : receivers) {
      chunk.resize(n);
      for (std::size_t i = 0; i < n; ++i) chunk[i] = bench::PatternAt(r->sent + i);
      const auto began = std::chrono::steady_clock::now();
      for (std::size_t done = 0; done < n;) {
        const ssize_t w = write(r->fd, chunk.data() + done, n - done);
        if (w <= 0) return false;
        done += std::size_t(w);
      }
      r->longestWrite =
          std::max(r->longestWrite,
                   std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count());
      r->sent += n;
    }
    next = Plus(next, pace.periodUs * 1000);
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    if (Seconds(now) > Seconds(next)) ++late;
    clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr);
  }
  const double span =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  for (Receiver* r : receivers) {
    r->f.used = UsageOf(r->pid) - r->start;
    r->f.seconds = span;
    r->f.bytes = r->sent - r->sentStart;
    r->f.ok = true;
    r->f.blockedSeconds = r->longestWrite;
  }
  return true;
}

// The reference: a child that polls and reads the slave end, every byte checked.
class PlainReader {
 public:
  PlainReader() : p_(support::PtyPair::Master::Blocking, support::PtyPair::Slave::Kept) {
    if (!p_.ok()) return;
    r.pid = fork();
    if (r.pid == 0) {
      p_.CloseMaster();
      std::string buf(16384, '\0');
      std::size_t got = 0;
      bool ok = true;
      pollfd pf{p_.slave(), POLLIN, 0};
      while (poll(&pf, 1, -1) > 0) {
        const ssize_t n = read(p_.slave(), buf.data(), buf.size());
        if (n <= 0) break;
        for (ssize_t i = 0; i < n; ++i) ok &= buf[std::size_t(i)] == bench::PatternAt(got + i);
        got += std::size_t(n);
      }
      _exit(ok ? 0 : 1);
    }
    p_.CloseSlave();
    r.fd = p_.master();
  }

  // Ends the child; false when it lost or garbled bytes.
  bool Finish() {
    if (r.pid <= 0) return false;
    p_.CloseMaster();
    int status = 0;
    waitpid(r.pid, &status, 0);
    const bool ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (!ok) std::printf("  plain reader: bytes lost or wrong\n");
    r.f.ok = r.f.ok && ok;
    return ok;
  }

  Receiver r;

 private:
  support::PtyPair p_;
};

bool HasOpen(pid_t pid, const std::string& device) {
  std::error_code error;
  const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
  for (const auto& fd : std::filesystem::directory_iterator(fds, error)) {
    std::error_code e;
    if (std::filesystem::read_symlink(fd.path(), e) == device) return true;
  }
  return false;
}

// The real program on a fresh pair, its terminal shown by the show command, paced alongside a
// plain reader; figures for both.
void Program(const std::string& program, const std::string& show, const Pace& pace, double seconds,
             Figures& prog, Figures& plain, long& late) {
  prog = plain = {};
  late = 0;
  support::PtyPair p(support::PtyPair::Master::Blocking);
  if (!p.ok()) return;
  char configDir[] = "/tmp/tovik-paced-XXXXXX";
  if (!mkdtemp(configDir)) return;
  const std::string dir = configDir;
  std::filesystem::create_directories(dir + "/Tovik");
  std::ofstream(dir + "/Tovik/Tovik.conf") << "[General]\nActive=1\n";

  const pid_t child = fork();
  if (child == 0) {
    setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
    // On the command line: a bare pty number from the saved settings is not opened at start.
    execl(program.c_str(), program.c_str(), "--port", p.path().c_str(), nullptr);
    _exit(127);
  }
  bool opened = false;
  for (int i = 0; i < 100 && !opened; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    opened = HasOpen(child, p.path());
  }
  if (!opened) {
    std::printf("  the program did not open %s\n", p.path().c_str());
  } else if (std::system(show.c_str()) != 0) {
    std::printf("  the show command failed: %s\n", show.c_str());
  } else {
    Receiver r;
    r.fd = p.master();
    r.pid = child;
    PlainReader reference;
    Paced({&r, &reference.r}, pace, seconds, late);
    reference.Finish();
    prog = r.f;
    plain = reference.r.f;
    if (waitpid(child, nullptr, WNOHANG) != 0) {
      std::printf("  the program has gone\n");
      prog.ok = false;
    }
  }
  kill(child, SIGTERM);
  waitpid(child, nullptr, 0);
  p.CloseMaster();
  std::filesystem::remove_all(dir);
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const std::size_t m = v.size() / 2;
  return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}

double Worst(const std::vector<double>& v) {
  return v.empty() ? 0 : *std::max_element(v.begin(), v.end());
}

// "921600/10": baud and burst period in ms; a bare baud is in 10 ms bursts.
bool ParsePace(const char* text, Pace& p) {
  char* end = nullptr;
  p.baud = std::strtol(text, &end, 10);
  p.periodUs = 10000;
  if (*end == '/') p.periodUs = long(std::strtod(end + 1, &end) * 1000);
  return *end == '\0' && p.baud > 0 && p.periodUs > 0;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s PROGRAM SHOW_COMMAND [seconds] [runs] [baud/period_ms...]\n",
                 argv[0]);
    return 2;
  }
  const std::string program = argv[1];
  const std::string show = argv[2];
  const double seconds = argc > 3 ? std::atof(argv[3]) : 10;
  const int runs = argc > 4 ? std::max(1, std::atoi(argv[4])) : 10;
  std::vector<Pace> paces;
  for (int i = 5; i < argc; ++i) {
    Pace p;
    if (!ParsePace(argv[i], p)) {
      std::fprintf(stderr, "not a pace (baud/period_ms): %s\n", argv[i]);
      return 2;
    }
    paces.push_back(p);
  }
  if (paces.empty()) paces = {{921600, 10000}};

  bool ok = true;
  std::printf("paced receive, terminal %s, %d runs of %.0f s measured after %.0f s of warm-up\n",
              show == "true" ? "never shown" : "shown", runs, seconds, kWarmUpSeconds);
  std::printf(
      "%% of a core: the program (GUI thread / serial worker / other threads), the plain\n"
      "read loop alongside it; ratio: the program's CPU per MB to the plain loop's; then a\n"
      "burst's CPU time, sleeps (wake-ups), preemptions, read calls and page faults, by thread\n");
  for (const Pace& pace : paces) {
    const double perBurst = double(pace.baud) / 10.0 * double(pace.periodUs) / 1e6;
    std::printf("%ld baud's pace in %.0f ms bursts (%.0f B a burst):\n", pace.baud,
                double(pace.periodUs) / 1000, perBurst);
    std::vector<double> shares, ratios, workers;
    int blocked = 0;
    for (int run = 1; run <= runs; ++run) {
      Figures prog, plain;
      long late = 0;
      Program(program, show, pace, seconds, prog, plain, late);
      const bool runOk = prog.ok && plain.ok && prog.bytes > 0 && plain.PerMB() > 0;
      ok = ok && runOk;
      if (!runOk) {
        std::printf("  run %2d failed\n", run);
        continue;
      }
      const double bursts = prog.seconds * 1e6 / double(pace.periodUs);
      const double ratio = prog.PerMB() / plain.PerMB();
      std::printf(
          "  run %2d: %5.2f%% (%5.2f / %5.2f / %4.2f); plain %5.2f%%; ratio %5.1f; %ld late "
          "bursts\n",
          run, prog.Share(prog.used.Cpu()), prog.Share(prog.used.gui.cpu),
          prog.Share(prog.used.worker.cpu), prog.Share(prog.used.other.cpu),
          plain.Share(plain.used.Cpu()), ratio, late);
      const auto printPerBurst = [&](const char* who, const Counts& c) {
        std::printf(
            "    %-7s %6.1f us, %5.2f sleeps, %5.2f preempted, %5.2f reads, %5.2f faults a burst\n",
            who, 1e6 * c.cpu / bursts, c.sleeps / bursts, c.preempted / bursts, c.reads / bursts,
            c.faults / bursts);
      };
      printPerBurst("GUI:", prog.used.gui);
      printPerBurst("worker:", prog.used.worker);
      printPerBurst("other:", prog.used.other);
      printPerBurst("plain:", plain.used.gui);
      for (const auto& [who, f] : {std::pair{"the program's", &prog}, {"the plain loop's", &plain}})
        if (f->blockedSeconds >= kHeldUpSeconds)
          std::printf("          %s line took no bytes for %.1f s\n", who, f->blockedSeconds);
      blocked += prog.blockedSeconds >= kHeldUpSeconds;
      std::fflush(stdout);
      shares.push_back(prog.Share(prog.used.Cpu()));
      workers.push_back(prog.Share(prog.used.worker.cpu));
      ratios.push_back(ratio);
    }
    if (shares.empty()) continue;
    const auto summary = [](const char* what, const std::vector<double>& v, const char* unit) {
      const double m = Median(v), w = Worst(v);
      std::printf("  %-18s median %6.2f%s, worst %6.2f%s: worst/median %.2f (target <= 1.5)\n",
                  what, m, unit, w, unit, m > 0 ? w / m : 0);
    };
    summary("program:", shares, "%");
    summary("serial worker:", workers, "%");
    summary("ratio to plain:", ratios, " ");
    if (blocked) std::printf("  the program's line stalled in %d runs\n", blocked);
  }
  std::printf("%s\n", ok ? "every run completed" : "SOME RUN FAILED");
  return ok ? 0 : 1;
}
