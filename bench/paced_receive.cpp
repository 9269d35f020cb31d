// CPU per megabyte received at real line rates: a writer paces the pattern into pty pairs in
// 10 ms bursts, as a serial line at a given bit rate delivers it, and the user + system time each
// receiving process spends over the measured span is divided by the bytes it took. The receivers
// are the real program (started here, its port opened from saved settings, its terminal shown by
// a show command) and, on its own pair at the same pace and at the same time, a plain
// poll-and-read loop, so that both meet the same state of a shared machine; the figure is the
// ratio of the two. The program also runs once with its terminal never shown, to tell the drawing
// from the rest.
//   bench_paced_receive PROGRAM SHOW_COMMAND [seconds] [baud...]
// SHOW_COMMAND runs through the shell once the program has its line open; it must leave the
// terminal window shown (the script gives an xdotool click on the Terminal button).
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
#include <string>
#include <thread>
#include <vector>

#include "pty_flood.h"
#include "tests/support/PtyPair.h"

namespace {

constexpr long kBurstNs = 10'000'000;
constexpr double kWarmUpSeconds = 2;

// The sum over every thread of a process of what read takes from the thread's /proc folder.
template <class Read>
double OverThreads(pid_t pid, Read read) {
  double sum = 0;
  std::error_code error;
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  for (const auto& task : std::filesystem::directory_iterator(tasks, error))
    sum += read(task.path());
  return sum;
}

// User + system time of a process, in seconds; the scheduler's own count, finer than the clock
// ticks /proc/PID/stat gives.
double CpuSeconds(pid_t pid) {
  return OverThreads(pid,
                     [](const std::filesystem::path& task) {
                       std::ifstream stat(task / "schedstat");
                       double ns = 0;
                       return stat >> ns ? ns : 0.0;
                     }) /
         1e9;
}

// Times any thread of a process went to sleep, so woke up again: a count that a loaded virtual
// machine does not blur, and in one the largest part of a light receiver's cost.
double Switches(pid_t pid) {
  return OverThreads(pid, [](const std::filesystem::path& task) {
    std::ifstream status(task / "status");
    std::string key;
    double value = 0;
    while (status >> key) {
      if (key == "voluntary_ctxt_switches:") return status >> value ? value : 0.0;
      status.ignore(1 << 20, '\n');
    }
    return 0.0;
  });
}

// Bytes the line delivers by the end of the nth 10 ms burst: 10 bits a byte (8N1).
std::size_t DueBy(long burst, long baud) {
  return std::size_t(double(burst) * double(baud) / 10.0 / 100.0);
}

struct Figures {
  double cpu = 0;  // seconds over the measured span
  std::size_t bytes = 0;
  double seconds = 0;
  bool ok = false;
  double switches = 0;  // over the measured span
  // CPU seconds of each whole second of the span. A shared virtual machine charges a process
  // for the time its processor was taken away from it while it ran, in bursts that can swamp a
  // whole run; the median second shows the program's own cost.
  std::vector<double> perSecond;
  double Median() const {
    if (perSecond.empty()) return 0;
    std::vector<double> v = perSecond;
    std::nth_element(v.begin(), v.begin() + std::ptrdiff_t(v.size() / 2), v.end());
    return v[v.size() / 2];
  }
};

// A receiving process and the master end that feeds it.
struct Receiver {
  int fd = -1;
  pid_t pid = -1;
  std::size_t sent = 0;
  double cpuStart = 0;
  std::size_t sentStart = 0;
  double cpuMark = 0;
  double switchesStart = 0;
  Figures f;
};

// Writes to every receiver at the pace of baud for warm-up + seconds; measures each one's CPU
// over the span after the warm-up. A write that blocks past its burst shows as a receiver that
// falls behind.
bool Paced(const std::vector<Receiver*>& receivers, long baud, double seconds) {
  const long warmBursts = long(kWarmUpSeconds * 100);
  const long bursts = warmBursts + long(seconds * 100);
  timespec next{};
  clock_gettime(CLOCK_MONOTONIC, &next);
  std::string chunk;
  auto start = std::chrono::steady_clock::now();
  long late = 0;
  for (long b = 1; b <= bursts; ++b) {
    if (b == warmBursts + 1) {
      start = std::chrono::steady_clock::now();
      for (Receiver* r : receivers) {
        r->cpuStart = r->cpuMark = CpuSeconds(r->pid);
        r->switchesStart = Switches(r->pid);
        r->sentStart = r->sent;
      }
    } else if (b > warmBursts && (b - warmBursts - 1) % 100 == 0) {
      for (Receiver* r : receivers) {
        const double now = CpuSeconds(r->pid);
        r->f.perSecond.push_back(now - r->cpuMark);
        r->cpuMark = now;
      }
    }
    const std::size_t n = DueBy(b, baud) - DueBy(b - 1, baud);
    for (Receiver* r : receivers) {
      chunk.resize(n);
      for (std::size_t i = 0; i < n; ++i) chunk[i] = bench::PatternAt(r->sent + i);
      for (std::size_t done = 0; done < n;) {
        const ssize_t w = write(r->fd, chunk.data() + done, n - done);
        if (w <= 0) return false;
        done += std::size_t(w);
      }
      r->sent += n;
    }
    next.tv_nsec += kBurstNs;
    if (next.tv_nsec >= 1'000'000'000) {
      next.tv_nsec -= 1'000'000'000;
      ++next.tv_sec;
    }
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    if (now.tv_sec > next.tv_sec || (now.tv_sec == next.tv_sec && now.tv_nsec > next.tv_nsec))
      ++late;
    clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr);
  }
  const double span =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // A few late bursts are the machine's doing; many mean a receiver held the writer up.
  const bool ok = late < bursts / 10;
  if (!ok) std::printf("  %ld of %ld bursts went out late\n", late, bursts);
  for (Receiver* r : receivers) {
    r->f.cpu = CpuSeconds(r->pid) - r->cpuStart;
    r->f.switches = Switches(r->pid) - r->switchesStart;
    r->f.seconds = span;
    r->f.bytes = r->sent - r->sentStart;
    r->f.ok = ok;
  }
  return ok;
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
void Program(const std::string& program, const std::string& show, long baud, double seconds,
             Figures& prog, Figures& plain) {
  prog = plain = {};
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
    Paced({&r, &reference.r}, baud, seconds);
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

double PerMB(const Figures& f) {
  return f.bytes ? f.cpu / (double(f.bytes) / 1e6) : 0;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s PROGRAM SHOW_COMMAND [seconds] [baud...]\n", argv[0]);
    return 2;
  }
  const std::string program = argv[1];
  const std::string show = argv[2];
  const double seconds = argc > 3 ? std::atof(argv[3]) : 20;
  std::vector<long> bauds;
  for (int i = 4; i < argc; ++i) bauds.push_back(std::atol(argv[i]));
  if (bauds.empty()) bauds = {921600, 3000000};

  bool ok = true;
  std::printf("paced receive, %.0f s measured per run after %.0f s of warm-up, 10 ms bursts\n",
              seconds, kWarmUpSeconds);
  const auto print = [](const char* what, const Figures& f) {
    std::printf(
        "  %-27s %.3f s CPU for %.2f MB in %.1f s = %.4f s/MB (%.2f%% of a core, median "
        "second %.2f%%), %.0f wake-ups a second\n",
        what, f.cpu, double(f.bytes) / 1e6, f.seconds, PerMB(f),
        100 * f.cpu / std::max(f.seconds, 1e-9), 100 * f.Median(),
        f.switches / std::max(f.seconds, 1e-9));
  };
  for (long baud : bauds) {
    // The same program with its terminal never shown: what receiving costs before any drawing.
    Figures unseen, unseenPlain, prog, plain;
    Program(program, "true", baud, seconds, unseen, unseenPlain);
    Program(program, show, baud, seconds, prog, plain);
    ok = ok && unseen.ok && unseenPlain.ok && prog.ok && plain.ok;
    std::printf("%ld baud (%.0f B a burst):\n", baud, double(baud) / 1000);
    print("plain read loop, alongside:", unseenPlain);
    print("program, terminal hidden:", unseen);
    print("plain read loop, alongside:", plain);
    print("program, terminal shown:", prog);
    if (PerMB(plain) > 0 && PerMB(unseenPlain) > 0) {
      std::printf("  ratio to plain per MB: %.1f terminal shown (target <= 5), %.1f hidden\n",
                  PerMB(prog) / PerMB(plain), PerMB(unseen) / PerMB(unseenPlain));
    }
    if (plain.switches > 0 && unseenPlain.switches > 0) {
      std::printf("  ratio of wake-ups:         %.1f terminal shown, %.1f hidden\n",
                  prog.switches / plain.switches, unseen.switches / unseenPlain.switches);
    }
    if (plain.Median() > 0 && unseenPlain.Median() > 0) {
      std::printf("  ratio of median seconds:  %.1f terminal shown, %.1f hidden\n",
                  prog.Median() / plain.Median(), unseen.Median() / unseenPlain.Median());
    }
  }
  std::printf("%s\n", ok ? "every run kept its pace" : "SOME RUN FAILED");
  return ok ? 0 : 1;
}
