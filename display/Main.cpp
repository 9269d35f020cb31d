// The virtual display's entry: the command line first, then the line, then the window if any.
#include <QApplication>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "common/CommandLine.h"
#include "common/ErrnoWords.h"
#include "common/ErrorBox.h"
#include "common/ParentConsole.h"
#include "display/ByteSource.h"
#include "display/DisplayWindow.h"
#include "display/FrameLog.h"
#include "display/Options.h"
#include "display/Quit.h"
#include "display/Session.h"

int main(int argc, char* argv[]) {
  // It prints as it runs (--print), not only before a window.
  UseParentConsole();
  const display::ParsedOptions parsed = display::ParseOptions(Arguments(argc, argv));
  if (!parsed.error.empty()) {
    WriteText(stderr, "tovik-display: " + parsed.error + "\n");
    return 2;
  }
  const display::Options& options = parsed.options;
  if (options.help || options.version) {
    WriteText(stdout, options.help ? display::HelpText() : "tovik-display " TOVIK_VERSION "\n");
    return 0;
  }

  std::unique_ptr<QCoreApplication> app;
  if (options.noWindow)
    app = std::make_unique<QCoreApplication>(argc, argv);
  else
    app = std::make_unique<QApplication>(argc, argv);
  SetApplicationTitle(QStringLiteral("Wyświetlacz Tovik"));
  display::EndCleanlyOnSignals(*app);

  display::Session session(options.format, options.print ? stdout : nullptr);
  session.SetAnswering(options.answer);
  // Queued: a failure before the loop runs must still end it.
  QObject::connect(
      &session, &display::Session::PrintFailed, app.get(),
      [&app](int error) {
        if (error == EPIPE) {
          app->exit(0);
          return;
        }
        WriteText(stderr, "tovik-display: standardowe wyjście: " +
                              display::DataText(ErrnoWords(error)) + "\n");
        app->exit(1);
      },
      Qt::QueuedConnection);
  // Without a line of its own here, the window offers the ports present.
  const bool choose = options.port.empty() && !display::kOwnLine && !options.noWindow;
  std::unique_ptr<display::ByteSource> line;
  if (!choose) {
    line = display::OpenOrTell(options, session);
    if (!line) return 1;
    session.Print("line=" + line->Name());
  }

  std::unique_ptr<TDisplayWindow> window;
  if (!options.noWindow) {
    window = std::make_unique<TDisplayWindow>(
        session, line ? QString::fromStdString(line->Name()) : QString());
    if (choose) window->ChoosePort(options.line);
    window->show();
  }
  return app->exec();
}
