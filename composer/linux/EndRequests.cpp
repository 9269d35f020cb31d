// The end signals reach the message loop through a pipe: the handler only writes a byte.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>

#include "composer/AppShell.h"

namespace {

int wakeFd = -1;

void NoteSignal(int sig) {
  const int saved = errno;
  const char c = char(sig);
  (void)!write(wakeFd, &c, 1);
  errno = saved;
}

}  // namespace

void EndOnRequest(std::function<void()>) {
  int fds[2];
  if (wakeFd >= 0 || pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return;
  wakeFd = fds[1];
  auto* notifier = new QSocketNotifier(fds[0], QSocketNotifier::Read, qApp);
  QObject::connect(notifier, &QSocketNotifier::activated, qApp, [fd = fds[0]] {
    char drained[64];
    while (read(fd, drained, sizeof drained) > 0) {
    }
    // Every loop ends, a modal dialog's or box's too, and the entry ends the program.
    QCoreApplication::exit(0);
  });
  for (const int sig : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction old {};
    if (sigaction(sig, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) continue;
    struct sigaction noted {};
    noted.sa_handler = NoteSignal;
    sigemptyset(&noted.sa_mask);
    noted.sa_flags = SA_RESTART;
    sigaction(sig, &noted, nullptr);
  }
}
