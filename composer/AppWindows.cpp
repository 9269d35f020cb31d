/*
 * Builds the windows so that each exists before it is handed on, and deletes them in the reverse
 * order, through four global pointers. The start from the command line takes log, capture,
 * sequence, repeat and run in turn; the first file that fails ends it, with the reason returned
 * and the windows left standing. Deleted pointers go back to null, so a second DestroyWindows
 * finds nothing to delete.
 */
#include "composer/AppWindows.h"

#include "common/QtText.h"
#include "composer/AppShell.h"
#include "composer/Testy.h"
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
  // Dereferences the other three pointers, so this must stay the last of the four.
  Form1 = new TForm1({Fterminal->Records(), *Fterminal, *Fpomoc, *SerialBasicDLG}, startPort);
  Fterminal->Session().DescribeSession = [] { return Form1->SessionWords(); };
  Fterminal->OnFileFault = [](std::string_view words) { Form1->ShowFileFault(words); };
  QuitWhenClosed(Form1);
}

std::string CreateWindows(const TovikOptions& options) {
  CreateWindows(options.port);
  // Runs one of the terminal's start methods on a path; an option that was not given counts as
  // started.
  const auto start = [](const std::optional<std::string>& path, auto startFile) -> std::string {
    if (!path) return {};
    const QString why = (Fterminal->*startFile)(QString::fromStdString(*path));
    return why.isEmpty() ? std::string()
                         : "nie można zapisywać do " + *path + ": " + why.toStdString();
  };
  std::string why = start(options.log, &TFterminal::StartLog);
  if (why.empty()) why = start(options.capture, &TFterminal::StartCapture);
  if (!why.empty()) return why;
  if (options.sequence) {
    const QString path = QString::fromStdString(*options.sequence);
    QString loadWhy = Form1->Testy->LoadSequence(path);
    // A sequence without steps is refused only when it is to be run; loaded alone it is accepted.
    if (loadWhy.isEmpty() && options.run && Form1->Testy->StepCount() == 0)
      loadWhy = QStringLiteral("plik %1 nie zawiera żadnego kroku").arg(path);
    if (!loadWhy.isEmpty()) {
      loadWhy[0] = loadWhy[0].toLower();
      return "--sequence: " + loadWhy.toStdString();
    }
  }
  Form1->ExitWhenRepeatEnds = options.exitWhenDone && options.repeat;
  if (options.repeat) Form1->StartRepeat(options.repeat->intervalMs, options.repeat->count);
  Form1->Testy->ExitWhenRunEnds = options.exitWhenDone && options.run;
  if (options.run) Form1->Testy->StartRun();
  return {};
}

bool DestroyWindows() {
  // The count covers the whole process, so only its growth during the deletes matters: 1 before
  // and 1 after still returns true.
  const int faults = EndFaults();
  // A file that fails while the main window ends is told in the terminal alone.
  if (Fterminal) Fterminal->OnFileFault = nullptr;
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
