#include "composer/AppWindows.h"

#include "common/QtText.h"
#include "composer/AppShell.h"
#include "composer/TovikOptions.h"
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
  Fterminal->Session().DescribeSession = [] { return Form1->SessionWords(); };
  QuitWhenClosed(Form1);
}

std::string CreateWindows(const TovikOptions& options) {
  CreateWindows(options.port);
  const auto start = [](const std::optional<std::string>& path, auto startFile) -> std::string {
    if (!path) return {};
    const QString why = (Fterminal->*startFile)(QString::fromStdString(*path));
    return why.isEmpty() ? std::string()
                         : "nie można zapisywać do " + *path + ": " + why.toStdString();
  };
  std::string why = start(options.log, &TFterminal::StartLog);
  if (why.empty()) why = start(options.capture, &TFterminal::StartCapture);
  if (!why.empty()) return why;
  Form1->ExitWhenRepeatEnds = options.exitWhenDone;
  if (options.repeat) Form1->StartRepeat(options.repeat->intervalMs, options.repeat->count);
  return {};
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
