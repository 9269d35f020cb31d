// The whole receive path: a writer floods a pty pair at full speed into the running program
// (its windows made as the entry makes them, the port opened from saved settings, the terminal
// shown). Figures: throughput as a ratio to a plain read loop on another pair in the same run,
// how soon Alt+W gives a sent record during the flood, and how much the process grows.
// Every cluster the main window's handler takes is checked against the pattern where its
// dump lines survive the 300-line rule, and every cluster's size and place by their sum.
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "common/ErrorBox.h"
#include "composer/AppShell.h"
#include "composer/AppWindows.h"
#include "composer/ZTRTp.h"
#include "monitor/Terminal.h"
#include "pty_flood.h"
#include "tests/support/linux/PtyPair.h"

namespace {

constexpr std::size_t kBytes = 48u << 20;
constexpr int kAltWEveryMs = 150;

long RssKiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Follows the received records as the main window's handler writes them.
class RecordCheck {
 public:
  std::size_t got = 0;      // bytes taken by the handler, in order
  std::size_t checked = 0;  // of them, bytes whose dump cells were compared
  std::size_t clusters = 0;
  std::vector<std::string> faults;

  // Runs right after the handler; size is the cluster's, asked before the handler took it.
  void After(int32_t size, int32_t errorState, uint64_t revisionBefore) {
    const TerminalLines& lines = Fterminal->Terminal->Lines();
    const std::size_t dumpLines = (std::size_t(size) + 15) / 16;
    const std::size_t added = 1 + dumpLines;
    if (lines.Revision() - revisionBefore != added)
      Fault("cluster " + std::to_string(clusters) + ": " +
            std::to_string(lines.Revision() - revisionBefore) + " lines appended for " +
            std::to_string(size) + " bytes");
    // When the rule emptied the list during this record, what is left is the record's tail.
    const std::size_t left = std::min(lines.Count(), added);
    const std::size_t first = lines.Count() - left;
    if (errorState != 0) Fault("cluster " + std::to_string(clusters) + " carries a line error");
    if (left == added && lines.Line(first).substr(0, 14) != "    Odebrane  ")
      Fault("cluster " + std::to_string(clusters) + ": header " + std::string(lines.Line(first)));
    const std::size_t firstDump = dumpLines - std::min(left, dumpLines);
    for (std::size_t j = firstDump; j < dumpLines; ++j) {
      const std::string_view line = lines.Line(first + (left - dumpLines) + j);
      const std::size_t from = j * 16;
      const std::size_t n = std::min<std::size_t>(16, std::size_t(size) - from);
      for (std::size_t k = 0; k < n; ++k) {
        const std::size_t at = 1 + 3 * k;
        const int hi = at + 1 < line.size() ? HexValue(line[at]) : -1;
        const int lo = at + 1 < line.size() ? HexValue(line[at + 1]) : -1;
        if (hi < 0 || lo < 0 || char(hi * 16 + lo) != bench::PatternAt(got + from + k)) {
          Fault("byte " + std::to_string(got + from + k) + " wrong or out of place");
          break;
        }
      }
      checked += n;
    }
    got += std::size_t(size);
    ++clusters;
  }

 private:
  void Fault(std::string what) {
    if (faults.size() < 10) faults.push_back(std::move(what));
  }
};

}  // namespace

int main(int argc, char* argv[]) {
  // Offscreen unless told otherwise: the figures should not depend on a display server.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QTemporaryDir config;
  qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());

  // The reference runs before and after the program; the machine's load may change between.
  const double plainBefore = bench::PlainLoopSeconds(kBytes);
  if (plainBefore <= 0) return 1;

  support::PtyPair pair(support::PtyPair::Master::Blocking);
  if (!pair.ok()) {
    std::printf("no pty pair\n");
    return 1;
  }
  // The program opens the line from its saved settings, as after an earlier run on it; by a
  // link's name, since a bare pty number from the saved settings is not opened at start.
  const std::string line = config.filePath(QStringLiteral("line")).toStdString();
  if (symlink(pair.path().c_str(), line.c_str()) != 0) return 1;
  {
    QSettings saved(QSettings::NativeFormat, QSettings::UserScope, "Tovik", "Tovik");
    saved.setValue("CommPort", QString::fromStdString(line));
    saved.setValue("Active", "1");
  }

  QApplication application(argc, argv);
  SetApplicationTitle(QString(kTovikTitle));
  SubstituteFonts();
  CreateWindows();
  Form1->show();
  // --log: every record also goes to a session's file, as the operator's "Zapis do pliku".
  if (QCoreApplication::arguments().contains(QStringLiteral("--log")) &&
      !Fterminal->StartLog(config.filePath(QStringLiteral("flood.log"))).isEmpty()) {
    std::printf("the session's file could not be started\n");
    return 1;
  }
  if (!Form1->SerialPort1->Active() || Form1->SerialPort1->CommPort() != line) {
    std::printf("the program did not open %s\n", line.c_str());
    return 1;
  }
  // The operator opens the terminal, then comes back to the main window.
  Form1->Button2->click();
  Form1->activateWindow();
  QCoreApplication::processEvents();
  if (QApplication::activeWindow() != Form1) {
    std::printf("the main window is not active: Alt+W would go nowhere\n");
    return 1;
  }

  RecordCheck check;
  TSerialPort& port = *Form1->SerialPort1;
  const auto handler = port.OnRxClusterEvent;
  port.OnRxClusterEvent = [&](TSerialPort* sender) {
    const int32_t size = sender->NextClusterSize();
    const int32_t errorState = sender->NextClusterErrorState();
    const uint64_t before = Fterminal->Terminal->Lines().Revision();
    handler(sender);
    if (size >= 0) check.After(size, errorState, before);
    if (check.got >= kBytes) QCoreApplication::quit();
  };

  // Alt+W through the event queue, behind whatever clusters wait there; answered when the tick
  // after the click has appended the sent record.
  QElapsedTimer pressed;
  int32_t counterAtPress = 0;
  std::vector<double> answers;
  QTimer altW;
  QObject::connect(&altW, &QTimer::timeout, [&] {
    if (pressed.isValid()) return;  // the last press is not answered yet
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : Form1;
    counterAtPress = Form1->SendCounter;
    pressed.start();
    QCoreApplication::postEvent(
        target, new QKeyEvent(QEvent::KeyPress, Qt::Key_W, Qt::AltModifier, QStringLiteral("w")));
    QCoreApplication::postEvent(
        target, new QKeyEvent(QEvent::KeyRelease, Qt::Key_W, Qt::AltModifier, QStringLiteral("w")));
  });
  QObject::connect(Form1->Timer1, &QTimer::timeout, [&] {
    if (!pressed.isValid() || Form1->SendCounter == counterAtPress) return;
    answers.push_back(double(pressed.nsecsElapsed()) / 1e9);
    pressed.invalidate();
  });

  // A stalled flood ends the run instead of hanging it.
  QTimer stall;
  std::size_t lastGot = SIZE_MAX;
  QObject::connect(&stall, &QTimer::timeout, [&] {
    if (check.got == lastGot) QCoreApplication::quit();
    lastGot = check.got;
  });

  const long rssBefore = RssKiB();
  QElapsedTimer elapsed;
  elapsed.start();
  std::atomic<bool> written{false};
  std::thread writer([&] { written = bench::Flood(pair.master(), kBytes); });
  altW.start(kAltWEveryMs);
  stall.start(3000);
  application.exec();
  const double seconds = double(elapsed.nsecsElapsed()) / 1e9;
  const long rssAfter = RssKiB();
  altW.stop();
  stall.stop();

  // The exit as the entry does it; the port closes before the writer's end goes.
  DestroyWindows();
  pair.CloseMaster();
  writer.join();
  const double plainAfter = bench::PlainLoopSeconds(kBytes);
  if (plainAfter <= 0) return 1;
  const double plain = (plainBefore + plainAfter) / 2;

  bool ok = written && check.got == kBytes && check.faults.empty() && !answers.empty();
  for (const std::string& f : check.faults) std::printf("fault: %s\n", f.c_str());
  if (check.got != kBytes) std::printf("received %zu of %zu bytes\n", check.got, kBytes);
  const double worst = answers.empty() ? -1 : *std::max_element(answers.begin(), answers.end());
  const double growth = double(rssAfter - rssBefore) / 1024;
  const double mib = double(kBytes) / (1 << 20);
  std::printf(
      "flood: %.0f MiB in %zu clusters, %.0f%% of the bytes compared in surviving dump "
      "lines\n",
      mib, check.clusters, 100.0 * double(check.checked) / double(kBytes));
  std::printf("plain read loop:   %.1f MiB/s (%.1f before, %.1f after)\n", mib / plain,
              mib / plainBefore, mib / plainAfter);
  std::printf("program (in-proc): %.1f MiB/s\n", mib / seconds);
  std::printf("ratio program/plain: %.2f (target >= 0.5)\n", plain / seconds);
  std::printf("Alt+W answered: %zu presses, worst %.3f s (target <= 0.2)\n", answers.size(), worst);
  std::printf("VmRSS growth: %.1f MB (%ld -> %ld KiB; target < 24)\n", growth, rssBefore, rssAfter);
  ok = ok && plain / seconds >= 0.5 && worst <= 0.2 && growth < 24;
  std::printf("%s\n", ok ? "all targets met, no byte lost or out of place" : "TARGETS MISSED");
  return ok ? 0 : 1;
}
