// The program's entry: the application, its four windows and the message loop.
#include "common/ErrorBox.h"
#include "composer/AppShell.h"
#include "composer/AppWindows.h"
#include "composer/ZTRTp.h"

#include "common/CommandLine.h"
#include "common/ParentConsole.h"
#include "composer/DisplayCheck.h"
#include "composer/TovikOptions.h"

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// Qt ends the process when its platform does not start (a display named but not answering),
// after warnings of its own: while the application object is made, messages are held, and
// such an end is told in one line instead. Held messages go out once it is made.
struct HeldMessage {
  QtMsgType type;
  QByteArray category, file, function;
  int line;
  QString text;
};
std::vector<HeldMessage> held;
QtMessageHandler qtHandler = nullptr;

void HoldWhileStarting(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (type == QtFatalMsg) {
    UseParentConsole();
    WriteText(stderr, "tovik: " + DisplayFailed() + "\n");
    std::_Exit(1);
  }
  held.push_back({type, context.category, context.file, context.function, context.line, text});
}

void ReleaseHeld() {
  qInstallMessageHandler(qtHandler);
  for (const HeldMessage& m : held) {
    const auto text = [](const QByteArray& bytes) {
      return bytes.isNull() ? nullptr : bytes.constData();
    };
    const QMessageLogContext context(text(m.file), m.line, text(m.function), text(m.category));
    qtHandler(m.type, context, m.text);
  }
  held.clear();
}

}  // namespace

int main(int argc, char* argv[]) {
  const TovikOptions options = ParseTovikOptions(Arguments(argc, argv));
  if (!options.error.empty()) {
    UseParentConsole();
    WriteText(stderr, "tovik: " + options.error + "\n");
    return kExitUsage;
  }
  if (options.help || options.version) {
    UseParentConsole();
    WriteText(stdout, options.help ? TovikHelpText() : "Tovik " TOVIK_VERSION "\n");
    return 0;
  }
  const std::string missing = DisplayMissing();
  if (!missing.empty()) {
    UseParentConsole();
    WriteText(stderr, "tovik: " + missing + "\n");
    return 1;
  }
  NameRuntimeFolder();

  qtHandler = qInstallMessageHandler(HoldWhileStarting);
  QApplication application(argc, argv);
  ReleaseHeld();
  // Not the display name: that would be appended to every window's caption.
  SetApplicationTitle(QString(kTovikTitle));
  SubstituteFonts();

  EndOnRequest([] {
    if (Form1) Form1->FormDestroy();
  });
  // The summary of a run that ends by itself goes to the console it was started from.
  if (options.exitWhenDone) UseParentConsole();
  const std::string why = CreateWindows(options);
  if (!why.empty()) {
    UseParentConsole();
    WriteText(stderr, "tovik: " + why + "\n");
    return DestroyWindows() ? kExitUsage : kExitNotSaved;
  }
  Form1->show();
  const int result = application.exec();
  if (!DestroyWindows()) return kExitNotSaved;
  return result != 0 ? result : SummaryStatus();
}
