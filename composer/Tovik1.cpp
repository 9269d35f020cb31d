// The program's entry: the application, its four windows and the message loop.
#include "composer/AppShell.h"
#include "composer/ErrorBox.h"
#include "composer/ZTRTp.h"
#include "help/Pomoc.h"
#include "monitor/Terminal.h"
#include "serial/SerialBasic.h"

#include <QApplication>

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  // Not the display name: that would be appended to every window's caption.
  SetApplicationTitle(QStringLiteral("ZTRT 3.1"));
  SubstituteFonts();

  Form1 = new TForm1;
  SerialBasicDLG = new TSerialBasicDLG;
  Fpomoc = new TFpomoc;
  Fterminal = new TFterminal;
  QuitWhenClosed(Form1);
  Form1->show();
  const int result = application.exec();

  // The main window goes last, so that its exit sequence finds every window still there.
  delete Fterminal;
  Fterminal = nullptr;
  delete Fpomoc;
  Fpomoc = nullptr;
  delete SerialBasicDLG;
  SerialBasicDLG = nullptr;
  delete Form1;
  Form1 = nullptr;
  return result;
}
