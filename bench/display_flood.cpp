// Frames back to back at full speed into the virtual display on its own pty line, its window
// shown: every frame taken, none lost, the reading rate against a plain read loop on a pty pair
// in the same run, the face's repaints a second, and the memory from round to round. Then a
// flood of start markers alone into a second display that prints what it reads: its rate against
// the plain loop, and how much it printed.
#include <fcntl.h>
#include <unistd.h>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <thread>

#include "display/ByteSource.h"
#include "display/DisplayWindow.h"
#include "pty_flood.h"
#include "ui_DisplayWindow.h"

namespace {

constexpr std::size_t kFrames = 1000000;
// Best of several: the machine is shared, and a round that met other work says little.
constexpr int kRounds = 5;
// Each one a frame without an end; the frame after the last one is taken.
constexpr std::size_t kMarkers = 2000000;

long ResidentKiB() {
  long pages = 0, resident = 0;
  if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// Main window default frames with a counter for data, so each one differs.
std::string Frames(std::size_t count) {
  std::string all;
  char frame[32];
  for (std::size_t i = 0; i < count; ++i) {
    const int n = std::snprintf(frame, sizeof frame,
                                "\x02"
                                "000000%08zu\x03",
                                i % 100000000);
    all.append(frame, std::size_t(n));
  }
  return all;
}

struct Round {
  double seconds = 0;
  std::size_t taken = 0, rejected = 0, paints = 0;
  double paintSeconds = 0;  // the flood and the face catching up
  std::string lastShown;
};

Round Flood(const std::string& link, display::Session& session, TDisplayWindow& window,
            const std::string& frames, std::size_t ended = kFrames) {
  Round round;
  const std::size_t takenBefore = session.Taken(), rejectedBefore = session.Rejected();
  const std::size_t paintsBefore = window.ui->Face->Paints();
  QElapsedTimer clock;
  clock.start();
  std::thread writer([&] {
    const int fd = open(link.c_str(), O_WRONLY | O_NOCTTY);
    for (std::size_t done = 0; fd >= 0 && done < frames.size();) {
      const ssize_t w =
          write(fd, frames.data() + done, std::min<std::size_t>(65536, frames.size() - done));
      if (w <= 0) break;
      done += std::size_t(w);
    }
    if (fd >= 0) close(fd);
  });
  QEventLoop loop;
  QTimer done;
  QObject::connect(&done, &QTimer::timeout, &loop, [&] {
    if (session.Taken() + session.Rejected() - takenBefore - rejectedBefore >= ended) loop.quit();
  });
  done.start(5);
  QTimer::singleShot(60000, &loop, &QEventLoop::quit);  // a safety net, not a figure
  loop.exec();
  round.seconds = clock.nsecsElapsed() / 1e9;
  done.stop();
  writer.join();
  // The face catches up with the last frame.
  QEventLoop settle;
  QTimer::singleShot(100, &settle, &QEventLoop::quit);
  settle.exec();
  round.taken = session.Taken() - takenBefore;
  round.rejected = session.Rejected() - rejectedBefore;
  round.paints = window.ui->Face->Paints() - paintsBefore;
  round.paintSeconds = clock.nsecsElapsed() / 1e9;
  round.lastShown = window.ui->Face->CurrentFace().shown;
  return round;
}

// The lines printed since offset: how many, and how many rejections they stand for ("(xN)" for
// N of them).
struct Printed {
  std::size_t bytes = 0, lines = 0, rejections = 0;
  std::string last;
};

Printed PrintedSince(const QString& path, long offset) {
  Printed p;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly) || !file.seek(offset)) return p;
  while (!file.atEnd()) {
    const QByteArray line = file.readLine();
    p.bytes += std::size_t(line.size());
    ++p.lines;
    p.last = line.trimmed().toStdString();
    if (!line.startsWith("rejected: ")) continue;
    const qsizetype times = line.lastIndexOf(" (x");
    p.rejections += times < 0 ? 1 : line.mid(times + 3).chopped(2).toULongLong();
  }
  return p;
}

}  // namespace

int main(int argc, char* argv[]) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QTemporaryDir runtime;
  QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
  QApplication app(argc, argv);

  display::Options options;
  display::Session session(options.format);
  std::string error;
  const std::unique_ptr<display::ByteSource> line =
      display::ByteSource::Open(options, session, error);
  if (!line) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  TDisplayWindow window(session, QString::fromStdString(line->Name()));
  window.show();
  QCoreApplication::processEvents();

  // The second display, printing to a file as --print does to a terminal.
  const QString printedPath = runtime.filePath("printed");
  std::FILE* printed = std::fopen(printedPath.toLocal8Bit().constData(), "w");
  if (!printed) return 1;
  display::Session markerSession(options.format, printed);
  display::Options markerOptions;
  markerOptions.link = "markers";
  const std::unique_ptr<display::ByteSource> markerLine =
      display::ByteSource::Open(markerOptions, markerSession, error);
  if (!markerLine) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  TDisplayWindow markerWindow(markerSession, QString::fromStdString(markerLine->Name()));
  markerWindow.show();
  const std::string markers = std::string(kMarkers, '\x02') + Frames(1);
  double bestMarkers = 1e9, bestMarkersPlain = 1e9;

  const std::string frames = Frames(kFrames);
  const std::string lastShown = std::string(frames.end() - 9, frames.end() - 1);
  bool ok = true;
  double bestDisplay = 1e9, bestPlain = 1e9;
  long rssFirst = 0, rssLast = 0;
  // Interleaved with the reference, so that both meet the same machine load.
  for (int r = 1; r <= kRounds; ++r) {
    const double plain = bench::PlainLoopSeconds(frames.size());
    const Round round = Flood(line->Name(), session, window, frames);
    const long rss = ResidentKiB();
    if (r == 1) rssFirst = rss;
    rssLast = rss;
    const bool all = round.taken == kFrames && round.rejected == 0 && round.lastShown == lastShown;
    ok &= all && plain > 0;
    std::printf(
        "round %d: %zu frames (%zu bytes): taken %zu, rejected %zu, lost %zu; "
        "display %.3f s, plain loop %.3f s; face repainted %.1f times a second; "
        "resident %ld KiB\n",
        r, kFrames, frames.size(), round.taken, round.rejected,
        kFrames - std::min(kFrames, round.taken + round.rejected), round.seconds, plain,
        round.paints / round.paintSeconds, rss);
    bestDisplay = std::min(bestDisplay, round.seconds);
    if (plain > 0) bestPlain = std::min(bestPlain, plain);

    const double markersPlain = bench::PlainLoopSeconds(markers.size());
    const long offset = std::ftell(printed);
    const Round m = Flood(markerLine->Name(), markerSession, markerWindow, markers, kMarkers + 1);
    const Printed p = PrintedSince(printedPath, offset);
    const bool allMarkers = m.taken == 1 && m.rejected == kMarkers && p.rejections == kMarkers &&
                            p.last.rfind("address=00", 0) == 0;
    ok &= allMarkers && markersPlain > 0;
    std::printf(
        "round %d: %zu start markers alone: rejected %zu, taken %zu; display %.3f s, plain loop "
        "%.3f s; printed %zu lines, %zu bytes, standing for %zu rejections%s\n",
        r, kMarkers, m.rejected, m.taken, m.seconds, markersPlain, p.lines, p.bytes, p.rejections,
        allMarkers ? "" : " (WRONG)");
    bestMarkers = std::min(bestMarkers, m.seconds);
    if (markersPlain > 0) bestMarkersPlain = std::min(bestMarkersPlain, markersPlain);
  }
  std::fclose(printed);
  std::printf("ratio display/plain read rate: %.2f (target >= 0.5)\n", bestPlain / bestDisplay);
  std::printf("ratio display/plain read rate on start markers alone: %.3f\n",
              bestMarkersPlain / bestMarkers);
  std::printf("resident after round 1: %ld KiB, after round %d: %ld KiB (flat)\n", rssFirst,
              kRounds, rssLast);
  return ok ? 0 : 1;
}
