#include "composer/AppWindows.h"

#include "composer/AppShell.h"
#include "composer/ZTRTp.h"
#include "help/Pomoc.h"
#include "monitor/Terminal.h"
#include "serial/SerialBasic.h"

void CreateWindows(const std::optional<std::string>& startPort) {
  Form1 = new TForm1(nullptr, startPort);
  SerialBasicDLG = new TSerialBasicDLG;
  Fpomoc = new TFpomoc;
  Fterminal = new TFterminal;
  QuitWhenClosed(Form1);
}

bool DestroyWindows() {
  const int faults = EndFaults();
  delete Fterminal;
  Fterminal = nullptr;
  delete Fpomoc;
  Fpomoc = nullptr;
  delete SerialBasicDLG;
  SerialBasicDLG = nullptr;
  delete Form1;
  Form1 = nullptr;
  return EndFaults() == faults;
}
