// The virtual display's entry: the command line first, then the line, then the window if any.
#include <fcntl.h>
#include <unistd.h>
#include <QApplication>
#include <QSocketNotifier>
#include <csignal>
#include <cstdio>
#include <memory>

#include "common/CommandLine.h"
#include "display/DisplayWindow.h"
#include "display/Lines.h"
#include "display/Options.h"
#include "display/Session.h"

namespace {

int quitPipe[2] = {-1, -1};

void OnSignal(int) {
  const char byte = 0;
  [[maybe_unused]] const ssize_t n = write(quitPipe[1], &byte, 1);
}

// Ctrl+C, a closed terminal or a kill end the loop as closing the window does, so the link is
// taken away.
void QuitOnSignals(QCoreApplication& app) {
  if (pipe2(quitPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  auto* notifier = new QSocketNotifier(quitPipe[0], QSocketNotifier::Read, &app);
  QObject::connect(notifier, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
  struct sigaction action {};
  action.sa_handler = OnSignal;
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaction(sig, &action, nullptr);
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
  QuitOnSignals(*app);

  display::Session session(options.format, options.print ? stdout : nullptr);
  std::string error;
  const std::unique_ptr<display::Line> line = display::Line::Open(options, session, error);
  if (!line) {
    std::fprintf(stderr, "tovik-display: %s\n", error.c_str());
    return 1;
  }
  session.Print("line=" + line->Name());

  std::unique_ptr<TDisplayWindow> window;
  if (!options.noWindow) {
    window = std::make_unique<TDisplayWindow>(session, QString::fromStdString(line->Name()));
    window->show();
  }
  return app->exec();
}
