// The virtual display's entry: the command line first, then the line, then the window if any.
#include <fcntl.h>
#include <unistd.h>
#include <QApplication>
#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "common/CommandLine.h"
#include "common/ErrorBox.h"
#include "display/ByteSource.h"
#include "display/DisplayWindow.h"
#include "display/Options.h"
#include "display/OwnLine.h"
#include "display/Session.h"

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
  display::RemoveLinkNow();
  for (std::size_t i = 0; i < std::size(kFatalSignals); ++i)
    if (kFatalSignals[i] == sig) sigaction(sig, &fatalBefore[i], nullptr);
  raise(sig);
}

// Ctrl+C, a closed terminal or a kill end the loop as closing the window does, so the link is
// taken away; a reader of --print that went away ends it too, as a failed write, not a signal.
// A crash, or exit() from inside a library (a lost X server), takes the link away itself.
void EndCleanlyOnSignals(QCoreApplication& app) {
  std::signal(SIGPIPE, SIG_IGN);
  std::atexit(display::RemoveLinkNow);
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

}  // namespace

int main(int argc, char* argv[]) {
  const display::ParsedOptions parsed = display::ParseOptions(Arguments(argc, argv));
  if (!parsed.error.empty()) {
    std::fprintf(stderr, "tovik-display: %s\n", parsed.error.c_str());
    return 2;
  }
  const display::Options& options = parsed.options;
  if (options.help) {
    std::fputs(display::HelpText().c_str(), stdout);
    return 0;
  }

  std::unique_ptr<QCoreApplication> app;
  if (options.noWindow)
    app = std::make_unique<QCoreApplication>(argc, argv);
  else
    app = std::make_unique<QApplication>(argc, argv);
  SetApplicationTitle(QStringLiteral("Wyświetlacz Tovik"));
  EndCleanlyOnSignals(*app);

  display::Session session(options.format, options.print ? stdout : nullptr);
  // Queued: a failure before the loop runs must still end it.
  QObject::connect(
      &session, &display::Session::PrintFailed, app.get(),
      [&app](int error) {
        if (error == EPIPE) {
          app->exit(0);
          return;
        }
        std::fprintf(stderr, "tovik-display: standardowe wyjście: %s\n", std::strerror(error));
        app->exit(1);
      },
      Qt::QueuedConnection);
  const std::unique_ptr<display::ByteSource> line = display::OpenOrTell(options, session);
  if (!line) return 1;
  session.Print("line=" + line->Name());

  std::unique_ptr<TDisplayWindow> window;
  if (!options.noWindow) {
    window = std::make_unique<TDisplayWindow>(session, QString::fromStdString(line->Name()));
    window->show();
  }
  return app->exec();
}
