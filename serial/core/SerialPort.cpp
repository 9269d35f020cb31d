#include "serial/core/SerialPort.h"

#include <chrono>
#include <thread>

#include "serial/core/CarriedLine.h"
#include "serial/core/Clock.h"
#include "serial/core/Device.h"
#include "serial/core/LinkRules.h"
#include "serial/core/PortName.h"
#include "serial/core/PortWorker.h"
#include "serial/core/SerialPortImpl.h"
#include "serial/core/SettingsCodec.h"
#include "serial/core/SettingsStore.h"

namespace {

constexpr auto kCloseWait = std::chrono::milliseconds(1125);

// Whoever lets go of the line last purges it: the GUI thread once the worker is idle, else the
// worker as it ends a session the close no longer waited for. A purge never meets a read.
void PurgeAndClose(serial::Device* d) {
  d->Purge();
  delete d;
}

}  // namespace

TSerialPort::Impl::Impl(TSerialPort* owner, std::unique_ptr<serial::DeviceFactory> devices,
                        serial::Clock& clock, serial::HandOff& handOff,
                        serial::SettingsStore& store)
    : owner(owner), devices(std::move(devices)), clock(clock), handOff(handOff), store(store) {
  Publish();
  worker = std::thread([this] {
    serial::PortWorker(*this, *this->devices, this->clock, this->handOff, *this, alive).Run();
  });
}

void TSerialPort::Impl::Publish() {
  clusterSize = s.clusterSize;
  rtoChar = s.rtoCharDelayTime;
  rtoExtra = s.rtoExtraDelayTime;
  stripNull = s.stripNullChars;
}

serial::LineSettings TSerialPort::Impl::Line() const {
  serial::LineSettings l;
  l.baudRate = s.baudRate;
  l.dataBits = s.dataBits;
  l.stopBits = s.stopBits;
  l.parityType = s.parityType;
  l.flowControl = s.flowControl;
  l.parityErrorReplacement = s.parityErrorReplacement;
  l.parityErrorChar = s.parityErrorChar;
  l.stripNullChars = s.stripNullChars;
  l.eventChar = s.eventChar;
  l.xonChar = s.xonChar;
  l.xoffChar = s.xoffChar;
  l.xonLimit = uint32_t(s.rxQueueSize) * s.xonLimDiv / 100;
  l.xoffLimit = uint32_t(s.rxQueueSize) * s.xoffLimDiv / 100;
  l.rxQueueSize = s.rxQueueSize;
  l.txQueueSize = s.txQueueSize;
  return l;
}

void TSerialPort::Impl::Raise(const serial::PortEvent& e) {
  if (owner->OnPortEvent) owner->OnPortEvent(owner, e);
}

void TSerialPort::Impl::Raise(serial::PortEvent::Kind kind) {
  serial::PortEvent e;
  e.kind = kind;
  Raise(e);
}

// A refusal leaves the line as it was and the properties as set. It is told when the refused
// parts change, and the line's taking a request again after one is told too, so the last word
// is never an old refusal.
void TSerialPort::Impl::ApplyLine() {
  if (s.active) NoteApplied(device->ApplyLineSettings(Line()));
}

void TSerialPort::Impl::NoteApplied(bool accepted) {
  serial::Refused r = serial::Refused::kNone;
  if (accepted) {
    Take();
  } else {
    r = device->CannotDo(Line());
    if (r == serial::Refused::kNone) r = serial::Refused::kByDriver;
  }
  if (r == refused) {
    if (accepted) TellOtherwise();
    return;
  }
  refused = r;
  if (accepted) MarkTold();
  serial::PortEvent e;
  e.kind = r == serial::Refused::kNone ? serial::PortEvent::kAccepted : serial::PortEvent::kRefused;
  e.refused = r;
  Raise(e);
}

// The request taken, as the driver reports carrying it (the request itself where it cannot
// tell).
void TSerialPort::Impl::Take() {
  const serial::LineSettings asked = Line();
  serial::LineReport report;
  if (device->ReportLine(report)) {
    carried = serial::Carried(asked, report);
    noFraming = report.noFraming;
  } else {
    carried = asked;
    noFraming = false;
  }
}

// The words that tell the line's settings show its differences from the request: what they
// showed is not told again.
void TSerialPort::Impl::MarkTold() {
  const serial::LineSettings asked = Line();
  if (carried && serial::CarriesOtherwise(asked, *carried, noFraming))
    toldOtherwise = Shown(asked, *carried);
  if (serial::FramingMoot(asked, noFraming)) framingTold = true;
}

// The parts of a request and of the carried line that the words show: a line without
// framing shows no frame asked.
std::pair<serial::LineSettings, serial::LineSettings> TSerialPort::Impl::Shown(
    const serial::LineSettings& asked, const serial::LineSettings& line) const {
  auto shown = [](const serial::LineSettings& l, const serial::LineSettings& frame) {
    serial::LineSettings out;
    out.baudRate = l.baudRate;
    out.dataBits = frame.dataBits;
    out.parityType = frame.parityType;
    out.stopBits = frame.stopBits;
    out.flowControl = l.flowControl;
    return out;
  };
  return {shown(asked, noFraming ? line : asked), shown(line, line)};
}

// A request taken but carried otherwise, or a frame that a line without framing does not
// carry (told once an opening), is told by a port line of its own.
void TSerialPort::Impl::TellOtherwise() {
  const serial::LineSettings asked = Line();
  const bool otherwise = serial::CarriesOtherwise(asked, *carried, noFraming);
  const bool moot = serial::FramingMoot(asked, noFraming);
  if ((otherwise && toldOtherwise != Shown(asked, *carried)) || (moot && !framingTold)) {
    MarkTold();
    Raise(serial::PortEvent::kCarriedOtherwise);
  }
}

void TSerialPort::Impl::DeriveCharTimes() {
  s.rtoCharDelayTime = s.wtoCharDelayTime = serial::CharTimeForBaud(s.baudRate);
  Publish();
}

// The operator's choice opens whatever the name leads to and records it; a return opens only
// the recorded device, under the name or, moved, under path.
bool TSerialPort::Impl::Open(bool returning, const std::string& path) {
  serial::OpenFailure why;
  serial::DeviceId found;
  serial::DeviceFactory::Accept accept;
  if (returning) {
    std::lock_guard lk(mu);
    accept = watch.Acceptance();
  }
  std::unique_ptr<serial::Device> d =
      devices->OpenChecked(path.empty() ? s.commPort : path, accept, why, found);
  if (!d) {
    // Not it after all (the name changed since the worker's look): the watch goes on.
    if (why.fault == serial::OpenFault::kOtherDevice) {
      TellOther(found);
      return false;
    }
    Failed(why);
    return false;
  }
  recorded = found;
  movedTo = path;
  watch.ForgetOther();
  device = std::shared_ptr<serial::Device>(d.release(), PurgeAndClose);
  refused = serial::Refused::kNone;
  carried.reset();
  toldOtherwise.reset();
  framingTold = false;
  const bool accepted = device->ApplyLineSettings(Line());
  // Every open raises DTR, then RTS; a line the operator lowered in this run is lowered
  // again at once.
  device->SetDTR(true);
  device->SetRTS(true);
  if (dtrChosen && !s.dtrState)
    device->SetDTR(false);
  else
    s.dtrState = true;
  if (rtsChosen && !s.rtsState)
    device->SetRTS(false);
  else
    s.rtsState = true;
  s.breakState = false;
  s.active = true;
  {
    std::lock_guard lk(mu);
    guiSession = ++sessionCounter;
    liveSession = guiSession;
    sessionPending = true;
  }
  cv.notify_all();
  StopWatch();
  state = serial::PortState::kOpen;
  failure = {};
  // The opening already tells what the line carries; a refusal follows it.
  if (accepted) {
    Take();
    MarkTold();
  }
  Raise(returning ? serial::PortEvent::kReturned : serial::PortEvent::kOpened);
  NoteApplied(accepted);
  return true;
}

// The start-up's open: a bare pty number from the saved settings is someone else's by now.
void TSerialPort::Impl::OpenSaved() {
  if (s.active) return;
  if (!serial::IsPtyNumber(s.commPort)) {
    Open();
    return;
  }
  serial::OpenFailure why;
  why.fault = serial::OpenFault::kPtyNumber;
  why.path = serial::PortDevicePath(s.commPort);
  Failed(why);
}

// Told once while the same failure repeats; a device that is still absent after a loss
// leaves the port lost. Whether it is watched for is PortWatch's.
void TSerialPort::Impl::Failed(const serial::OpenFailure& why) {
  const bool absent = why.fault == serial::OpenFault::kNoDevice;
  if (serial::PortWatch::AfterFailure(why, s.commPort)) StartWatch(nullptr);
  if (state == serial::PortState::kLost && absent) return;
  if (state == serial::PortState::kNotOpened && failure == why) return;
  state = serial::PortState::kNotOpened;
  failure = why;
  serial::PortEvent e;
  e.kind = serial::PortEvent::kOpenFailed;
  e.failure = why;
  Raise(e);
}

// The operator's close: ends a watch too.
void TSerialPort::Impl::Close() {
  StopWatch();
  const bool wasOpen = s.active;
  CloseDevice();
  if (state == serial::PortState::kClosed) return;
  state = serial::PortState::kClosed;
  failure = {};
  if (wasOpen) Raise(serial::PortEvent::kClosed);
}

// The device of session went: the port is closed and the device awaited, if PortWatch
// awaits it.
void TSerialPort::Impl::Lose(uint64_t session, int64_t seenNs) {
  if (!s.active || guiSession != session) return;
  recorded.lastSeenNs = seenNs;
  CloseDevice();
  state = serial::PortState::kLost;
  movedTo.clear();
  if (serial::PortWatch::AfterLoss(recorded)) StartWatch(&recorded);
  Raise(serial::PortEvent::kLost);
}

// Watches the port's name for lost, or for whatever appears when lost is null.
void TSerialPort::Impl::StartWatch(const serial::DeviceId* lost) {
  {
    std::lock_guard lk(mu);
    if (!watch.Start(s.commPort, lost)) return;
  }
  cv.notify_all();
}

void TSerialPort::Impl::StopWatch() {
  if (!watch.On()) return;
  {
    std::lock_guard lk(mu);
    watch.Stop();
  }
  cv.notify_all();
}

bool TSerialPort::Impl::WatchHolds(uint64_t gen) {
  std::lock_guard lk(mu);
  return watch.Holds(gen);
}

// The worker saw the awaited device: one try, with the same settings.
void TSerialPort::Impl::Retry(uint64_t gen, std::string path) {
  {
    std::lock_guard lk(mu);
    watch.RetryTaken();
  }
  if (WatchHolds(gen) && !s.active) Open(true, path);
}

void TSerialPort::Impl::OtherDevice(uint64_t gen, serial::DeviceId found) {
  if (WatchHolds(gen) && !s.active) TellOther(found);
}

// Another device holds the name: not opened, told once, and the wait goes on.
void TSerialPort::Impl::TellOther(const serial::DeviceId& found) {
  if (!watch.TellOther(found)) return;
  serial::PortEvent e;
  e.kind = serial::PortEvent::kOtherDevice;
  e.found = found;
  e.awaited = watch.Awaited();
  Raise(e);
}

void TSerialPort::Impl::CloseDevice() {
  if (!s.active) return;
  s.active = false;
  refused = serial::Refused::kNone;
  carried.reset();
  std::optional<std::string> unsent;
  int64_t unsentTag = 0;
  {
    std::lock_guard lk(mu);
    liveSession = 0;
    sessionPending = false;
    if (ticket) ticket->dropped = true;
    unsent = std::move(pendingWrite);
    unsentTag = pendingTag;
    pendingWrite.reset();
  }
  cv.notify_all();
  device->Wake();
  {
    std::unique_lock lk(mu);
    cv.wait_for(lk, kCloseWait, [&] { return !sessionRunning; });
  }
  sendInProgress = false;
  EndBreak();
  modem = {};
  controlRefused[0] = controlRefused[1] = false;
  breakRefused = false;
  device.reset();  // a worker that did not let go in time purges and closes it when it does
  if (unsent) WriteEnded(serial::PortEvent::kWriteFailed, unsentTag, 0, unsent->size());
}

// A break ends with the port: never left on a line that is closed or gone.
void TSerialPort::Impl::EndBreak() {
  {
    std::lock_guard lk(mu);
    breakHeld = false;
  }
  if (!s.breakState) return;
  s.breakState = false;
  device->SetBreak(false);
}

void TSerialPort::Impl::ModemChanged(uint64_t session, const serial::ModemStatus& status) {
  if (!s.active || guiSession != session) return;
  modem = status;
  serial::PortEvent e;
  e.kind = serial::PortEvent::kModemChanged;
  e.modem = status;
  Raise(e);
}

void TSerialPort::Impl::BreakEnded(uint64_t session) {
  if (!s.active || guiSession != session || !s.breakState) return;
  s.breakState = false;
  Raise(serial::PortEvent::kBreakEnded);
}

// A control line switched on the open port: the choice holds for the run, and a line
// without it is told.
void TSerialPort::Impl::SwitchControl(serial::ControlLine line, bool on) {
  const bool dtr = line == serial::ControlLine::kDtr;
  if (s.active) (dtr ? dtrChosen : rtsChosen) = true;
  if (!Change(dtr ? s.dtrState : s.rtsState, on) || !s.active) return;
  bool& refusedNow = controlRefused[size_t(line)];
  refusedNow = !(dtr ? device->SetDTR(on) : device->SetRTS(on));
  if (!refusedNow) return;
  serial::PortEvent e;
  e.kind = serial::PortEvent::kControlRefused;
  e.control = line;
  Raise(e);
}

void TSerialPort::Impl::WriteEnded(serial::PortEvent::Kind kind, int64_t tag, size_t sent,
                                   size_t total) {
  serial::PortEvent e;
  e.kind = kind;
  e.sendTag = tag;
  e.sent = sent;
  e.total = total;
  Raise(e);
}

void TSerialPort::Impl::TakeCluster(serial::Ticket& t, serial::Cluster cl) {
  {
    std::lock_guard lk(mu);
    if (t.dropped) return;
  }
  struct Done {
    Impl* d;
    serial::Ticket& t;
    ~Done() {
      bool wake = false;
      {
        std::lock_guard lk(d->mu);
        t.done = true;
        // A send asked for meanwhile (say by the handler itself) must not wait for a byte.
        wake = t.wake || d->pendingWrite.has_value();
      }
      d->cv.notify_all();
      if (wake && d->device) d->device->Wake();
    }
  } done{this, t};
  queue.push_back(std::move(cl));
  if (owner->OnRxClusterEvent) owner->OnRxClusterEvent(owner);
}

TSerialPort::TSerialPort(std::unique_ptr<serial::DeviceFactory> devices, serial::Clock& clock,
                         serial::HandOff& handOff, serial::SettingsStore& store)
    : d(std::make_unique<Impl>(this, std::move(devices), clock, handOff, store)) {}

TSerialPort::~TSerialPort() {
  Shutdown();
}

void TSerialPort::Shutdown() {
  if (!d->worker.joinable()) return;
  // What the handler reaches may already be gone.
  OnPortEvent = nullptr;
  d->Close();
  *d->alive = false;
  {
    std::lock_guard lk(d->mu);
    d->quit = true;
  }
  d->cv.notify_all();
  d->worker.join();
}

bool TSerialPort::SendBreak(uint32_t ms) {
  if (!d->s.active || d->s.breakState) return false;
  d->breakRefused = !d->device->SetBreak(true);
  if (d->breakRefused) {
    d->Raise(serial::PortEvent::kBreakRefused);
    return false;
  }
  d->s.breakState = true;
  {
    std::lock_guard lk(d->mu);
    d->breakHeld = true;
    d->breakStart = d->clock.NowMs();
    d->breakLength = ms;
  }
  d->device->Wake();
  return true;
}

void TSerialPort::OpenSaved() {
  d->OpenSaved();
}

serial::SendBlock TSerialPort::Send(std::string_view bytes, int64_t tag) {
  using serial::PortState;
  if (!d->s.active) {
    return d->state == PortState::kLost        ? serial::SendBlock::kLost
           : d->state == PortState::kNotOpened ? serial::SendBlock::kNotOpened
                                               : serial::SendBlock::kClosed;
  }
  if (d->sendInProgress) return serial::SendBlock::kWriting;
  if (bytes.empty()) return serial::SendBlock::kNone;
  d->sendInProgress = true;
  {
    std::lock_guard lk(d->mu);
    d->pendingWrite.emplace(bytes);
    d->pendingTag = tag;
    d->pendingTimeoutMs =
        serial::WriteTimeoutMs(bytes.size(), d->s.wtoCharDelayTime, d->s.wtoExtraDelayTime);
  }
  d->device->Wake();
  return serial::SendBlock::kNone;
}

int32_t TSerialPort::NextClusterSize() const {
  return d->queue.empty() ? -1 : int32_t(d->queue.front().bytes.size());
}
int32_t TSerialPort::NextClusterErrorState() const {
  return d->queue.empty() ? -1 : int32_t(d->queue.front().errorState);
}
std::string TSerialPort::TakeNextCluster() {
  if (d->queue.empty()) return {};
  std::string bytes = std::move(d->queue.front().bytes);
  d->queue.pop_front();
  return bytes;
}

void TSerialPort::LoadSettings(const std::string& keyPath, const std::string& section) {
  serial::PortSettings loaded =
      serial::DecodeSettings(d->store.Load(keyPath, section, serial::SettingNames()));
  d->Close();
  bool open = loaded.active;
  loaded.active = false;
  // A break is never carried from one run to the next.
  loaded.breakState = false;
  d->s = loaded;
  d->Publish();
  if (open) d->OpenSaved();
}

bool TSerialPort::SaveSettings(const std::string& keyPath, const std::string& section) {
  return d->store.Save(keyPath, section, serial::EncodeSettings(d->s));
}

serial::StoreDamage TSerialPort::SettingsDamage() const {
  return d->store.Damage();
}

std::string TSerialPort::SettingsPlace(const std::string& keyPath,
                                       const std::string& section) const {
  return d->store.Place(keyPath, section);
}
