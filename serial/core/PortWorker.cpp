#include "serial/core/PortWorker.h"

#include <algorithm>
#include <chrono>

#include "serial/core/Clock.h"
#include "serial/core/Device.h"
#include "serial/core/HandOff.h"
#include "serial/core/LinkRules.h"

namespace serial {
namespace {

constexpr uint32_t kCheckIntervalMs = 75;
// The status lines are read at most this often: each quiet check, and not on every pass of a
// flood. Below the check interval, so that a late wake-up never skips a look.
constexpr uint32_t kModemLookMs = 50;
constexpr size_t kReadChunk = 16384;
constexpr int kReadsPerDrain = 16;
// What the worker holds for the next cluster while the GUI thread is busy; past it the driver's
// own queue (and the sender's flow control) takes over.
constexpr size_t kHoldLimit = size_t(4) << 20;

}  // namespace

// One open port on the worker: from the GUI thread's open until its close or the device's loss.
class PortWorker::Session {
 public:
  Session(PortWorker& w, Device& dev, uint64_t id)
      : w_(w), sh_(w.sh_), dev_(dev), id_(id), ref_(w.clock_.NowMs()) {
    SeenWorking();
  }
  void Run();

 private:
  bool Stopping() const { return sh_.liveSession != id_; }
  void TakePendingWrite();
  void WriteOn();
  bool Drain(std::string& into);
  bool ClusterIsDue(size_t n, uint32_t now, uint32_t errorFlags) const;
  bool CloseCluster(uint32_t errorFlags);
  bool Deliver(Cluster cl);
  bool StillDelivering(Ticket& t);
  void HandOverAndLose();
  void WaitForLine(size_t n, uint32_t now);
  void LookAtModem(uint32_t now);
  uint32_t EndBreakWhenDue(uint32_t now);
  void TellUnfinishedWrite();
  void PostWriteEnd(PortEvent::Kind kind, size_t sent);
  void SeenWorking() { seenNs_ = w_.devices_.NodeTimeNs(); }

  PortWorker& w_;
  WorkerShared& sh_;
  Device& dev_;
  const uint64_t id_;
  std::string buf_;  // the cluster being gathered
  std::string out_;  // the write under way, while writing_
  size_t outPos_ = 0;
  uint32_t writeStart_ = 0, writeTimeout_ = 0;
  int64_t writeTag_ = 0;
  bool writing_ = false, gone_ = false;
  uint32_t ref_;  // when the line was last seen empty or the last cluster closed
  bool modemLooked_ = false;
  uint32_t modemLook_ = 0;
  ModemStatus modem_;
  ModemReading lastReading_;
  // Before each wait on the line: a node made later than this was made after the loss.
  int64_t seenNs_ = 0;
};

PortWorker::PortWorker(WorkerShared& shared, DeviceFactory& devices, Clock& clock, HandOff& handOff,
                       GuiSide& gui, std::shared_ptr<bool> alive)
    : sh_(shared),
      devices_(devices),
      clock_(clock),
      handOff_(handOff),
      gui_(gui),
      alive_(std::move(alive)) {}

void PortWorker::Run() {
  std::unique_lock lk(sh_.mu);
  for (;;) {
    if (!sh_.quit && !sh_.sessionPending && sh_.watch.On()) {
      Watch(lk);
      continue;
    }
    sh_.cv.wait(lk, [&] { return sh_.quit || sh_.sessionPending || sh_.watch.On(); });
    if (sh_.quit) return;
    if (sh_.sessionPending) RunPendingSession(lk);
  }
}

// Called and returns with mu held; the GUI thread's close waits for sessionRunning to fall.
void PortWorker::RunPendingSession(std::unique_lock<std::mutex>& lk) {
  sh_.sessionPending = false;
  std::shared_ptr<Device> dev = sh_.device;
  const uint64_t id = sh_.liveSession;
  sh_.sessionRunning = true;
  lk.unlock();
  if (dev) Session(*this, *dev, id).Run();
  dev.reset();
  lk.lock();
  sh_.sessionRunning = false;
  sh_.cv.notify_all();
}

// One look for the watched name after a sleep; the GUI thread is asked to open the awaited
// device when it is there, under the name or moved to another, and told of another device on
// the name. Called and returns with mu held.
void PortWorker::Watch(std::unique_lock<std::mutex>& lk) {
  const uint64_t gen = sh_.watch.Gen();
  if (sh_.cv.wait_for(lk, PortWatch::kInterval,
                      [&] { return sh_.quit || sh_.sessionPending || sh_.watch.Gen() != gen; }))
    return;
  const std::optional<PortWatch::Look> look = sh_.watch.Due();
  if (!look) return;
  lk.unlock();
  const PortWatch::Sight sight = PortWatch::See(devices_, *look);
  lk.lock();
  switch (sh_.watch.Seen(*look, sight)) {
    case PortWatch::Tell::kRetry:
      handOff_.Post([gui = &gui_, alive = alive_, gen, moved = sight.moved] {
        if (*alive) gui->Retry(gen, moved);
      });
      break;
    case PortWatch::Tell::kOther:
      handOff_.Post([gui = &gui_, alive = alive_, gen, now = sight.now] {
        if (*alive) gui->OtherDevice(gen, now);
      });
      break;
    case PortWatch::Tell::kNothing:
      break;
  }
}

void PortWorker::Session::Run() {
  while (!Stopping()) {
    if (!writing_) TakePendingWrite();
    if (writing_) WriteOn();
    gone_ |= Drain(buf_);
    const LineCheck c = dev_.Check();
    gone_ |= c.gone;
    const size_t n = buf_.size() + c.waiting;
    const uint32_t now = w_.clock_.NowMs();
    LookAtModem(now);
    if (n == 0) {
      ref_ = now;
    } else if (ClusterIsDue(n, now, c.errorFlags)) {
      if (!CloseCluster(c.errorFlags)) break;
      continue;
    }
    if (gone_) {
      HandOverAndLose();
      break;
    }
    WaitForLine(n, now);
  }
  TellUnfinishedWrite();
}

// What Send left, if anything, becomes the write under way.
void PortWorker::Session::TakePendingWrite() {
  EndBreakWhenDue(w_.clock_.NowMs());
  std::lock_guard lk(sh_.mu);
  // A send waits for a break's end; its time-out starts when it is taken.
  if (!sh_.pendingWrite || sh_.breakHeld) return;
  out_ = std::move(*sh_.pendingWrite);
  sh_.pendingWrite.reset();
  writeTimeout_ = sh_.pendingTimeoutMs;
  writeTag_ = sh_.pendingTag;
  writing_ = true;
  outPos_ = 0;
  writeStart_ = w_.clock_.NowMs();
}

// Writes what the driver takes now; the write ends when all is out, when it fails, or when its
// time-out has passed, and only an end short of the last byte is told.
void PortWorker::Session::WriteOn() {
  const IoResult r = dev_.Write(out_.data() + outPos_, out_.size() - outPos_);
  outPos_ += r.bytes;
  gone_ |= r.gone;
  if (outPos_ < out_.size() && !r.failed && !r.gone &&
      w_.clock_.NowMs() - writeStart_ < writeTimeout_)
    return;
  if (outPos_ < out_.size())
    PostWriteEnd(r.failed || r.gone ? PortEvent::kWriteFailed : PortEvent::kWriteTimedOut, outPos_);
  writing_ = false;
  out_.clear();
  sh_.sendInProgress = false;
}

// Reads what the driver holds into `into`; true when the device has gone.
bool PortWorker::Session::Drain(std::string& into) {
  for (int i = 0; i < kReadsPerDrain; ++i) {
    const size_t from = into.size();
    const IoResult r = dev_.Read(into, kReadChunk);
    if (sh_.stripNull) into.erase(std::remove(into.begin() + from, into.end(), '\0'), into.end());
    if (r.gone) return true;
    if (r.bytes == 0 || r.failed) break;
  }
  return false;
}

bool PortWorker::Session::ClusterIsDue(size_t n, uint32_t now, uint32_t errorFlags) const {
  return ClusterDue({.bytes = n,
                     .waitedMs = now - ref_,
                     .errorFlags = errorFlags,
                     .readRequest = sh_.readRequest,
                     .clusterSize = sh_.clusterSize,
                     .rtoCharUs = sh_.rtoChar,
                     .rtoExtraMs = sh_.rtoExtra});
}

// Takes what the driver still holds into the cluster and hands it over; false when the port
// closed meanwhile.
bool PortWorker::Session::CloseCluster(uint32_t errorFlags) {
  gone_ |= Drain(buf_);
  Cluster cl{std::move(buf_), errorFlags};
  buf_.clear();
  sh_.readRequest = false;
  ref_ = w_.clock_.NowMs();
  return Deliver(std::move(cl));
}

// Waits until the GUI thread has queued the cluster and run its event, or the port closes.
// Meanwhile the line is drained into buf_: a driver's queue holds only a few kilobytes, and a
// fast sender would otherwise stall on every hand-off. ref_ is kept as the main loop keeps it.
bool PortWorker::Session::Deliver(Cluster cl) {
  auto t = std::make_shared<Ticket>();
  {
    std::lock_guard lk(sh_.mu);
    if (sh_.liveSession != id_) return false;
    sh_.ticket = t;
  }
  w_.handOff_.Post([gui = &w_.gui_, t, alive = w_.alive_, cl = std::move(cl)]() mutable {
    if (*alive) gui->TakeCluster(*t, std::move(cl));
  });
  while (StillDelivering(*t)) {
  }
  std::lock_guard lk(sh_.mu);
  if (sh_.ticket == t) sh_.ticket.reset();
  return sh_.liveSession == id_;
}

// One wait for the answer to t; false once it has come or the port has closed.
bool PortWorker::Session::StillDelivering(Ticket& t) {
  auto settled = [&] { return t.done || sh_.liveSession != id_; };
  std::unique_lock lk(sh_.mu);
  if (settled()) return false;
  if (gone_ || buf_.size() >= kHoldLimit) {
    // Nothing more is read: only the answer can come.
    sh_.cv.wait_for(lk, std::chrono::milliseconds(kCheckIntervalMs), settled);
    return true;
  }
  // Sleep on the line. With nothing held and nothing being written, the answer need not
  // wake the worker: the next byte does, and so does every request the main loop serves.
  t.wake = writing_ || !buf_.empty();
  lk.unlock();
  if (buf_.empty()) ref_ = w_.clock_.NowMs();
  const uint32_t breakLeft = EndBreakWhenDue(w_.clock_.NowMs());
  if (!gone_) SeenWorking();
  const unsigned w = dev_.Wait(std::min(kCheckIntervalMs, breakLeft), false);
  if (w & kWaitHangUp) gone_ = true;
  if (w & (kWaitReadable | kWaitHangUp)) gone_ |= Drain(buf_);
  return true;
}

// A write under way is told first, then what came before the device went is handed over,
// then the GUI thread closes the port.
void PortWorker::Session::HandOverAndLose() {
  TellUnfinishedWrite();
  writing_ = false;
  Cluster rest{std::move(buf_), 0};
  buf_.clear();
  if (!rest.bytes.empty() && !Deliver(std::move(rest))) return;
  w_.handOff_.Post([gui = &w_.gui_, alive = w_.alive_, id = id_, seen = seenNs_] {
    if (*alive) gui->Lose(id, seen);
  });
}

// Sleeps on the line until a byte, a wake, the quiet-line time of the n bytes gathered or the
// write's time-out, whichever comes first, and at most one check interval.
void PortWorker::Session::WaitForLine(size_t n, uint32_t now) {
  uint64_t timeout = kCheckIntervalMs;
  if (n > 0) {
    const uint64_t due = QuietLineDueAfterMs(n, sh_.rtoChar, sh_.rtoExtra);
    const uint32_t waited = now - ref_;
    timeout = std::min<uint64_t>(timeout, due > waited ? due - waited : 0);
  }
  if (writing_) {
    const uint32_t spent = w_.clock_.NowMs() - writeStart_;
    timeout = std::min<uint64_t>(timeout, writeTimeout_ > spent ? writeTimeout_ - spent : 0);
  }
  timeout = std::min<uint64_t>(timeout, EndBreakWhenDue(now));
  SeenWorking();
  const unsigned w = dev_.Wait(uint32_t(timeout), writing_);
  if (w & kWaitHangUp) gone_ = true;
}

// Reads the status lines when a look is due and tells the GUI thread what moved, or what it
// sees first. A line that cannot tell is left unknown and never told.
void PortWorker::Session::LookAtModem(uint32_t now) {
  if (modemLooked_ && now - modemLook_ < kModemLookMs) return;
  modemLooked_ = true;
  modemLook_ = now;
  ModemReading r;
  if (!dev_.ReadModem(r)) return;
  const bool counted = modem_.known && lastReading_.haveCounts && r.haveCounts;
  const ModemStatus s = StatusBetween(modem_, counted ? &lastReading_.counts : nullptr, r.on,
                                      counted ? &r.counts : nullptr);
  const bool news = !modem_.known || s.on != modem_.on || s.AnyChange();
  modem_ = s;
  lastReading_ = r;
  if (!news) return;
  w_.handOff_.Post([gui = &w_.gui_, alive = w_.alive_, id = id_, s] {
    if (*alive) gui->ModemChanged(id, s);
  });
}

// Releases a timed break whose time is up; the ms it still has to run, or more than any wait
// when none is held.
uint32_t PortWorker::Session::EndBreakWhenDue(uint32_t now) {
  {
    std::lock_guard lk(sh_.mu);
    if (!sh_.breakHeld) return UINT32_MAX;
    const uint32_t held = now - sh_.breakStart;
    if (held < sh_.breakLength) return sh_.breakLength - held;
    sh_.breakHeld = false;
  }
  dev_.SetBreak(false);
  w_.handOff_.Post([gui = &w_.gui_, alive = w_.alive_, id = id_] {
    if (*alive) gui->BreakEnded(id);
  });
  return UINT32_MAX;
}

// A write cut short by a close is told too: its bytes did not all leave.
void PortWorker::Session::TellUnfinishedWrite() {
  if (writing_ && outPos_ < out_.size()) PostWriteEnd(PortEvent::kWriteFailed, outPos_);
}

void PortWorker::Session::PostWriteEnd(PortEvent::Kind kind, size_t sent) {
  w_.handOff_.Post(
      [gui = &w_.gui_, alive = w_.alive_, kind, tag = writeTag_, sent, total = out_.size()] {
        if (*alive) gui->WriteEnded(kind, tag, sent, total);
      });
}

}  // namespace serial
