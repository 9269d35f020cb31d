#include <fcntl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <cstdlib>

#include "display/Quit.h"
#include "display/linux/OwnLine.h"

namespace display {
namespace {

constexpr int kFatalSignals[] = {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL};
struct sigaction fatalBefore[std::size(kFatalSignals)];
int quitPipe[2] = {-1, -1};

void OnQuitSignal(int) {
  const int saved = errno;
  const char byte = 0;
  [[maybe_unused]] const ssize_t n = write(quitPipe[1], &byte, 1);
  errno = saved;
}

// The link goes before the signal does what it did before: a core dump, or a sanitizer's report.
void OnFatalSignal(int sig) {
  RemoveLinkNow();
  for (std::size_t i = 0; i < std::size(kFatalSignals); ++i)
    if (kFatalSignals[i] == sig) sigaction(sig, &fatalBefore[i], nullptr);
  raise(sig);
}

}  // namespace

// Ctrl+C, a closed terminal or a kill end the loop as closing the window does, so the link is
// taken away; a reader of --print that went away ends it too, as a failed write, not a signal.
// A crash, or exit() from inside a library (a lost X server), takes the link away itself.
void EndCleanlyOnSignals(QCoreApplication& app) {
  std::signal(SIGPIPE, SIG_IGN);
  std::atexit(RemoveLinkNow);
  struct sigaction fatal {};
  fatal.sa_handler = OnFatalSignal;
  for (std::size_t i = 0; i < std::size(kFatalSignals); ++i)
    sigaction(kFatalSignals[i], &fatal, &fatalBefore[i]);
  if (pipe2(quitPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  auto* notifier = new QSocketNotifier(quitPipe[0], QSocketNotifier::Read, &app);
  QObject::connect(notifier, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
  struct sigaction quit {};
  quit.sa_handler = OnQuitSignal;
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaction(sig, &quit, nullptr);
}

}  // namespace display
