// How often the shown terminal draws while records flow: a trickle of small records against a
// flood of whole screens in the same run. The view draws a flood half as often as a trickle.
#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <cstdint>
#include <cstdio>

#include "monitor/Headers.h"
#include "monitor/HexDump.h"
#include "monitor/Terminal.h"

namespace {

constexpr int kRunMs = 3000;

// Paints each second while record comes after record, pauseMs between them.
double PaintsPerSecond(TerminalView& view, const QByteArray& record, int pauseMs) {
  TerminalLines& lines = view.Lines();
  const std::uint64_t before = view.Paints();
  QElapsedTimer run;
  run.start();
  while (run.elapsed() < kRunMs) {
    lines.Add(ReceivedHeader(LocalNow()));
    HexDump(std::string_view(record.constData(), std::size_t(record.size())), lines);
    QTest::qWait(pauseMs);
  }
  return double(view.Paints() - before) * 1000.0 / double(run.elapsed());
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  TFterminal window;
  window.show();
  if (!QTest::qWaitForWindowExposed(&window)) return 1;
  TerminalView& view = *window.Terminal;

  // A few rows at each refresh, against many screens.
  const double trickle = PaintsPerSecond(view, "b", 20);
  const double flood = PaintsPerSecond(view, QByteArray(600, 'f'), 2);
  std::printf("trickle of small records: %.1f paints/s\n", trickle);
  std::printf("flood of whole screens:   %.1f paints/s\n", flood);
  std::printf("ratio flood/trickle: %.2f\n", flood / trickle);
  return 0;
}
