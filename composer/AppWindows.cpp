#include "composer/AppWindows.h"

#include "composer/AppShell.h"
#include "composer/ZTRTp.h"
#include "help/Pomoc.h"
#include "monitor/Terminal.h"
#include "serial/SerialBasic.h"

TForm1* Form1 = nullptr;
TSerialBasicDLG* SerialBasicDLG = nullptr;
TFpomoc* Fpomoc = nullptr;
TFterminal* Fterminal = nullptr;

void CreateWindows(const std::optional<std::string>& startPort) {
  SerialBasicDLG = new TSerialBasicDLG;
  Fpomoc = new TFpomoc;
  Fterminal = new TFterminal;
  Form1 = new TForm1({Fterminal->Records(), *Fterminal, *Fpomoc, *SerialBasicDLG}, startPort);
  QuitWhenClosed(Form1);
}

bool DestroyWindows() {
  const int faults = EndFaults();
  delete Form1;
  Form1 = nullptr;
  delete Fterminal;
  Fterminal = nullptr;
  delete Fpomoc;
  Fpomoc = nullptr;
  delete SerialBasicDLG;
  SerialBasicDLG = nullptr;
  return EndFaults() == faults;
}
