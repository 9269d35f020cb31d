// The program's entry: the application, its four windows and the message loop.
#include "common/ErrorBox.h"
#include "composer/AppShell.h"
#include "composer/Windows.h"
#include "composer/ZTRTp.h"

#include <QApplication>

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  // Not the display name: that would be appended to every window's caption.
  SetApplicationTitle(QStringLiteral("ZTRT 3.1"));
  SubstituteFonts();

  CreateWindows();
  Form1->show();
  const int result = application.exec();
  DestroyWindows();
  return result;
}
