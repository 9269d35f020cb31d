// The program's entry: the application, its four windows and the message loop.
#include "common/ErrorBox.h"
#include "composer/AppShell.h"
#include "composer/AppWindows.h"
#include "composer/ZTRTp.h"

#include "common/CommandLine.h"
#include "common/ParentConsole.h"
#include "composer/TovikOptions.h"

#include <QApplication>
#include <cstdio>

int main(int argc, char* argv[]) {
  const TovikOptions options = ParseTovikOptions(Arguments(argc, argv));
  if (!options.error.empty()) {
    UseParentConsole();
    std::fprintf(stderr, "tovik: %s\n", options.error.c_str());
    return 2;
  }
  if (options.help || options.version) {
    UseParentConsole();
    std::fputs(options.help ? TovikHelpText().c_str() : "Tovik " TOVIK_VERSION "\n", stdout);
    return 0;
  }

  QApplication application(argc, argv);
  // Not the display name: that would be appended to every window's caption.
  SetApplicationTitle(QString(kTovikTitle));
  SubstituteFonts();

  CreateWindows(options.port);
  Form1->show();
  const int result = application.exec();
  DestroyWindows();
  return result;
}
