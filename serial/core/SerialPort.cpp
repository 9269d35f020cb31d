#include "serial/core/SerialPort.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "serial/core/CarriedLine.h"
#include "serial/core/Clock.h"
#include "serial/core/Device.h"
#include "serial/core/LinkRules.h"
#include "serial/core/PortName.h"
#include "serial/core/PortWorker.h"
#include "serial/core/SettingsCodec.h"
#include "serial/core/SettingsStore.h"

using serial::PortSettings;

namespace {

constexpr auto kCloseWait = std::chrono::milliseconds(1125);

// Whoever lets go of the line last purges it: the GUI thread once the worker is idle, else the
// worker as it ends a session the close no longer waited for. A purge never meets a read.
void PurgeAndClose(serial::Device* d) {
  d->Purge();
  delete d;
}

}  // namespace

// The GUI thread's side of the port; the worker's is PortWorker.
struct TSerialPort::Impl : serial::WorkerShared, serial::GuiSide {
  Impl(TSerialPort* owner, std::unique_ptr<serial::DeviceFactory> devices, serial::Clock& clock,
       serial::HandOff& handOff, serial::SettingsStore& store)
      : owner(owner), devices(std::move(devices)), clock(clock), handOff(handOff), store(store) {
    Publish();
    worker = std::thread([this] {
      serial::PortWorker(*this, *this->devices, this->clock, this->handOff, *this, alive).Run();
    });
  }

  TSerialPort* owner;
  std::unique_ptr<serial::DeviceFactory> devices;
  serial::Clock& clock;
  serial::HandOff& handOff;
  serial::SettingsStore& store;

  // GUI thread only.
  PortSettings s;
  serial::PortState state = serial::PortState::kClosed;
  serial::OpenFailure failure;
  serial::Refused refused = serial::Refused::kNone;
  // The last request the open line took, as its driver reports carrying it; none while it has
  // taken none.
  std::optional<serial::LineSettings> carried;
  bool noFraming = false;
  // What the operator was last told the line carries otherwise than asked, and whether a line
  // without framing was told so, in this opening.
  std::optional<std::pair<serial::LineSettings, serial::LineSettings>> toldOtherwise;
  bool framingTold = false;
  serial::ModemStatus modem;
  // Set once the operator has chosen a control line's level in this run: reopening keeps it.
  bool dtrChosen = false, rtsChosen = false;
  bool controlRefused[2] = {false, false};  // by ControlLine, until the line takes a switch
  bool breakRefused = false;                // until the line takes a break
  serial::DeviceId recorded;                // the device the port had
  std::string movedTo;
  std::deque<serial::Cluster> queue;
  uint64_t guiSession = 0;
  std::shared_ptr<bool> alive = std::make_shared<bool>(true);

  std::thread worker;

  void Publish() {
    clusterSize = s.clusterSize;
    rtoChar = s.rtoCharDelayTime;
    rtoExtra = s.rtoExtraDelayTime;
    stripNull = s.stripNullChars;
  }

  serial::LineSettings Line() const {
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

  void Raise(const serial::PortEvent& e) {
    if (owner->OnPortEvent) owner->OnPortEvent(owner, e);
  }
  void Raise(serial::PortEvent::Kind kind) {
    serial::PortEvent e;
    e.kind = kind;
    Raise(e);
  }

  // A refusal leaves the line as it was and the properties as set. It is told when the refused
  // parts change, and the line's taking a request again after one is told too, so the last word
  // is never an old refusal.
  void ApplyLine() {
    if (s.active) NoteApplied(device->ApplyLineSettings(Line()));
  }
  void NoteApplied(bool accepted) {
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
    e.kind =
        r == serial::Refused::kNone ? serial::PortEvent::kAccepted : serial::PortEvent::kRefused;
    e.refused = r;
    Raise(e);
  }

  // The request taken, as the driver reports carrying it (the request itself where it cannot
  // tell).
  void Take() {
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
  void MarkTold() {
    const serial::LineSettings asked = Line();
    if (carried && serial::CarriesOtherwise(asked, *carried, noFraming))
      toldOtherwise = Shown(asked, *carried);
    if (serial::FramingMoot(asked, noFraming)) framingTold = true;
  }
  // The parts of a request and of the carried line that the words show: a line without
  // framing shows no frame asked.
  std::pair<serial::LineSettings, serial::LineSettings> Shown(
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
  void TellOtherwise() {
    const serial::LineSettings asked = Line();
    const bool otherwise = serial::CarriesOtherwise(asked, *carried, noFraming);
    const bool moot = serial::FramingMoot(asked, noFraming);
    if ((otherwise && toldOtherwise != Shown(asked, *carried)) || (moot && !framingTold)) {
      MarkTold();
      Raise(serial::PortEvent::kCarriedOtherwise);
    }
  }

  template <class T>
  bool Change(T& field, T v) {
    if (field == v) return false;
    field = v;
    Publish();
    return true;
  }
  template <class T>
  void ChangeLine(T& field, T v) {
    if (Change(field, v)) ApplyLine();
  }

  void DeriveCharTimes() {
    s.rtoCharDelayTime = s.wtoCharDelayTime = serial::CharTimeForBaud(s.baudRate);
    Publish();
  }

  // The operator's choice opens whatever the name leads to and records it; a return opens only
  // the recorded device, under the name or, moved, under path.
  bool Open(bool returning = false, const std::string& path = {}) {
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
  void OpenSaved() {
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
  void Failed(const serial::OpenFailure& why) {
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
  void Close() {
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
  void Lose(uint64_t session, int64_t seenNs) override {
    if (!s.active || guiSession != session) return;
    recorded.lastSeenNs = seenNs;
    CloseDevice();
    state = serial::PortState::kLost;
    movedTo.clear();
    if (serial::PortWatch::AfterLoss(recorded)) StartWatch(&recorded);
    Raise(serial::PortEvent::kLost);
  }

  // Watches the port's name for lost, or for whatever appears when lost is null.
  void StartWatch(const serial::DeviceId* lost) {
    {
      std::lock_guard lk(mu);
      if (!watch.Start(s.commPort, lost)) return;
    }
    cv.notify_all();
  }

  void StopWatch() {
    if (!watch.On()) return;
    {
      std::lock_guard lk(mu);
      watch.Stop();
    }
    cv.notify_all();
  }

  bool WatchHolds(uint64_t gen) {
    std::lock_guard lk(mu);
    return watch.Holds(gen);
  }

  // The worker saw the awaited device: one try, with the same settings.
  void Retry(uint64_t gen, std::string path) override {
    {
      std::lock_guard lk(mu);
      watch.RetryTaken();
    }
    if (WatchHolds(gen) && !s.active) Open(true, path);
  }

  void OtherDevice(uint64_t gen, serial::DeviceId found) override {
    if (WatchHolds(gen) && !s.active) TellOther(found);
  }

  // Another device holds the name: not opened, told once, and the wait goes on.
  void TellOther(const serial::DeviceId& found) {
    if (!watch.TellOther(found)) return;
    serial::PortEvent e;
    e.kind = serial::PortEvent::kOtherDevice;
    e.found = found;
    e.awaited = watch.Awaited();
    Raise(e);
  }

  void CloseDevice() {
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
  void EndBreak() {
    {
      std::lock_guard lk(mu);
      breakHeld = false;
    }
    if (!s.breakState) return;
    s.breakState = false;
    device->SetBreak(false);
  }

  void ModemChanged(uint64_t session, const serial::ModemStatus& status) override {
    if (!s.active || guiSession != session) return;
    modem = status;
    serial::PortEvent e;
    e.kind = serial::PortEvent::kModemChanged;
    e.modem = status;
    Raise(e);
  }

  void BreakEnded(uint64_t session) override {
    if (!s.active || guiSession != session || !s.breakState) return;
    s.breakState = false;
    Raise(serial::PortEvent::kBreakEnded);
  }

  // A control line switched on the open port: the choice holds for the run, and a line
  // without it is told.
  void SwitchControl(serial::ControlLine line, bool on) {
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

  void WriteEnded(serial::PortEvent::Kind kind, int64_t tag, size_t sent, size_t total) override {
    serial::PortEvent e;
    e.kind = kind;
    e.sendTag = tag;
    e.sent = sent;
    e.total = total;
    Raise(e);
  }

  void TakeCluster(serial::Ticket& t, serial::Cluster cl) override {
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
};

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

const std::string& TSerialPort::CommPort() const {
  return d->s.commPort;
}
void TSerialPort::SetCommPort(const std::string& v) {
  if (d->s.commPort == v) return;
  bool reopen = d->s.active;
  d->Close();
  d->s.commPort = v;
  d->recorded = {};
  if (reopen) d->Open();
}

uint32_t TSerialPort::BaudRate() const {
  return d->s.baudRate;
}
void TSerialPort::SetBaudRate(uint32_t v) {
  if (!d->Change(d->s.baudRate, v)) return;
  if (d->s.xtoAuto) d->DeriveCharTimes();
  d->ApplyLine();
}

uint8_t TSerialPort::DataBits() const {
  return d->s.dataBits;
}
void TSerialPort::SetDataBits(uint8_t v) {
  d->ChangeLine(d->s.dataBits, v);
}
serial::StopBits TSerialPort::StopBits() const {
  return d->s.stopBits;
}
void TSerialPort::SetStopBits(serial::StopBits v) {
  d->ChangeLine(d->s.stopBits, v);
}
serial::Parity TSerialPort::ParityType() const {
  return d->s.parityType;
}
void TSerialPort::SetParityType(serial::Parity v) {
  d->ChangeLine(d->s.parityType, v);
}
serial::Flow TSerialPort::FlowControl() const {
  return d->s.flowControl;
}
void TSerialPort::SetFlowControl(serial::Flow v) {
  d->ChangeLine(d->s.flowControl, v);
}
bool TSerialPort::ParityErrorReplacement() const {
  return d->s.parityErrorReplacement;
}
void TSerialPort::SetParityErrorReplacement(bool v) {
  d->ChangeLine(d->s.parityErrorReplacement, v);
}
char TSerialPort::ParityErrorChar() const {
  return d->s.parityErrorChar;
}
void TSerialPort::SetParityErrorChar(char v) {
  d->ChangeLine(d->s.parityErrorChar, v);
}
bool TSerialPort::StripNullChars() const {
  return d->s.stripNullChars;
}
void TSerialPort::SetStripNullChars(bool v) {
  d->ChangeLine(d->s.stripNullChars, v);
}
char TSerialPort::EventChar() const {
  return d->s.eventChar;
}
void TSerialPort::SetEventChar(char v) {
  d->ChangeLine(d->s.eventChar, v);
}
char TSerialPort::XONChar() const {
  return d->s.xonChar;
}
void TSerialPort::SetXONChar(char v) {
  d->ChangeLine(d->s.xonChar, v);
}
char TSerialPort::XOFFChar() const {
  return d->s.xoffChar;
}
void TSerialPort::SetXOFFChar(char v) {
  d->ChangeLine(d->s.xoffChar, v);
}
uint8_t TSerialPort::XONLimDiv() const {
  return d->s.xonLimDiv;
}
void TSerialPort::SetXONLimDiv(uint8_t v) {
  d->ChangeLine(d->s.xonLimDiv, std::min<uint8_t>(v, 100));
}
uint8_t TSerialPort::XOFFLimDiv() const {
  return d->s.xoffLimDiv;
}
void TSerialPort::SetXOFFLimDiv(uint8_t v) {
  d->ChangeLine(d->s.xoffLimDiv, std::min<uint8_t>(v, 100));
}
uint16_t TSerialPort::RxQueueSize() const {
  return d->s.rxQueueSize;
}
void TSerialPort::SetRxQueueSize(uint16_t v) {
  d->Change(d->s.rxQueueSize, v);
}
uint16_t TSerialPort::TxQueueSize() const {
  return d->s.txQueueSize;
}
void TSerialPort::SetTxQueueSize(uint16_t v) {
  d->Change(d->s.txQueueSize, v);
}
uint16_t TSerialPort::ClusterSize() const {
  return d->s.clusterSize;
}
void TSerialPort::SetClusterSize(uint16_t v) {
  d->Change(d->s.clusterSize, v);
}
uint32_t TSerialPort::RTOCharDelayTime() const {
  return d->s.rtoCharDelayTime;
}
void TSerialPort::SetRTOCharDelayTime(uint32_t v) {
  d->Change(d->s.rtoCharDelayTime, v);
}
uint16_t TSerialPort::RTOExtraDelayTime() const {
  return d->s.rtoExtraDelayTime;
}
void TSerialPort::SetRTOExtraDelayTime(uint16_t v) {
  d->Change(d->s.rtoExtraDelayTime, v);
}
uint32_t TSerialPort::WTOCharDelayTime() const {
  return d->s.wtoCharDelayTime;
}
void TSerialPort::SetWTOCharDelayTime(uint32_t v) {
  d->ChangeLine(d->s.wtoCharDelayTime, v);
}
uint16_t TSerialPort::WTOExtraDelayTime() const {
  return d->s.wtoExtraDelayTime;
}
void TSerialPort::SetWTOExtraDelayTime(uint16_t v) {
  d->ChangeLine(d->s.wtoExtraDelayTime, v);
}
bool TSerialPort::XTOAuto() const {
  return d->s.xtoAuto;
}
void TSerialPort::SetXTOAuto(bool v) {
  if (d->Change(d->s.xtoAuto, v) && v) d->DeriveCharTimes();
}

bool TSerialPort::RTSState() const {
  return d->s.rtsState;
}
void TSerialPort::SetRTSState(bool v) {
  d->SwitchControl(serial::ControlLine::kRts, v);
}
bool TSerialPort::DTRState() const {
  return d->s.dtrState;
}
void TSerialPort::SetDTRState(bool v) {
  d->SwitchControl(serial::ControlLine::kDtr, v);
}
bool TSerialPort::BREAKState() const {
  return d->s.breakState;
}
void TSerialPort::SetBREAKState(bool v) {
  if (!v) {
    std::lock_guard lk(d->mu);
    d->breakHeld = false;
  }
  if (d->Change(d->s.breakState, v) && d->s.active) d->device->SetBreak(v);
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
const serial::ModemStatus& TSerialPort::ModemLines() const {
  return d->modem;
}
bool TSerialPort::ControlRefused(serial::ControlLine line) const {
  return d->controlRefused[size_t(line)];
}
bool TSerialPort::BreakRefused() const {
  return d->breakRefused;
}
uint8_t TSerialPort::ErrorNoise() const {
  return d->s.errorNoise;
}
void TSerialPort::SetErrorNoise(uint8_t v) {
  d->s.errorNoise = v;
}
bool TSerialPort::ReadRequest() const {
  return d->readRequest;
}
void TSerialPort::SetReadRequest(bool v) {
  d->readRequest = v;
}

bool TSerialPort::Active() const {
  return d->s.active;
}
void TSerialPort::OpenSaved() {
  d->OpenSaved();
}
void TSerialPort::SetActive(bool v) {
  if (!v)
    d->Close();
  else if (!d->s.active)
    d->Open();
}

serial::PortState TSerialPort::State() const {
  return d->state;
}
const serial::OpenFailure& TSerialPort::Failure() const {
  return d->failure;
}
serial::Refused TSerialPort::Refusal() const {
  return d->refused;
}
const serial::LineSettings* TSerialPort::CarriedLine() const {
  return d->carried ? &*d->carried : nullptr;
}
bool TSerialPort::NoFraming() const {
  return d->carried && d->noFraming;
}
bool TSerialPort::Watching() const {
  return d->watch.On();
}
const serial::DeviceId& TSerialPort::RecordedDevice() const {
  return d->recorded;
}
const serial::DeviceId& TSerialPort::OtherDevice() const {
  return d->watch.Other();
}
const std::string& TSerialPort::MovedTo() const {
  return d->movedTo;
}

bool TSerialPort::SendInProgress() const {
  return d->sendInProgress;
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
  PortSettings loaded =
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
