// Dump lines through the real terminal window (shown, 300-line rule and periodic refresh
// included) against a plain loop appending the same lines to a vector, in the same run.
#include <QApplication>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "monitor/HexDump.h"
#include "monitor/Terminal.h"

namespace {

constexpr std::size_t kLines = 30'000'000;
// Lets the window's refresh timer run, as the event loop would between packets.
constexpr std::size_t kEventsEvery = 1024;

class Collected : public LineList {
 public:
  void Add(std::string_view line) override { lines.emplace_back(line); }
  std::vector<std::string> lines;
};

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);

  std::mt19937 random(1);
  std::string data(64 * 1024, '\0');
  for (char& c : data) c = static_cast<char>(random());
  Collected sample;
  HexDump(data, sample);
  const std::vector<std::string>& source = sample.lines;

  TFterminal window;
  window.show();
  app.processEvents();
  TerminalLines& lines = window.Terminal->Lines();

  const std::uint64_t paintsBefore = window.Terminal->Paints();

  auto start = std::chrono::steady_clock::now();
  for (std::size_t i = 0; i < kLines; ++i) {
    lines.Add(source[i % source.size()]);
    if (i % kEventsEvery == 0) app.processEvents();
  }
  app.processEvents();
  const double windowSeconds = Seconds(start);
  const std::uint64_t frames = window.Terminal->Paints() - paintsBefore;

  std::vector<std::string> plain;
  std::size_t kept = 0;
  start = std::chrono::steady_clock::now();
  for (std::size_t i = 0; i < kLines; ++i) {
    // Bounded like the terminal, or the vector would take gigabytes.
    if (plain.size() == 299) plain.clear();
    plain.push_back(source[i % source.size()]);
    kept += plain.back().size();
  }
  const double plainSeconds = Seconds(start);

  const double windowRate = kLines / windowSeconds;
  const double plainRate = kLines / plainSeconds;
  std::printf("lines: %zu, view paints: %llu, vector bytes: %zu\n", kLines,
              static_cast<unsigned long long>(frames), kept);
  std::printf("terminal window: %.0f lines/s (target >= 1000000)\n", windowRate);
  std::printf("plain vector:    %.0f lines/s\n", plainRate);
  std::printf("ratio window/vector: %.2f\n", windowRate / plainRate);
  return 0;
}
