/*
 * Decides when a port that cannot be opened is looked for and what each look means. Due copies the
 * watch's state into a Look, See judges the devices from that copy alone, and Seen turns the
 * result into a retry, a notice or nothing. Start and Stop raise gen_, which voids looks begun
 * earlier.
 */
#include "serial/core/PortWatch.h"

#include "serial/core/PortName.h"

namespace serial {

bool PortWatch::AfterFailure(const OpenFailure& why, const std::string& portName) {
  const bool absent = why.fault == OpenFault::kNoDevice;
  const bool busy = why.fault == OpenFault::kBusy;
  return (absent || busy) && !IsPtyNumber(portName);
}

bool PortWatch::Start(const std::string& portName, const DeviceId* lost) {
  // A retry that fails may come back here with lost null; leaving the running watch alone keeps
  // the device it awaits.
  if (on_ && portName_ == portName) return false;
  on_ = true;
  portName_ = portName;
  awaited_ = lost ? *lost : DeviceId{};
  // With nothing awaited, the first device to appear will do.
  sawAbsent_ = !lost;
  postedOther_ = {};
  ++gen_;
  retryPosted_ = false;
  other_ = {};
  return true;
}

bool PortWatch::Stop() {
  if (!on_) return false;
  on_ = false;
  ++gen_;
  return true;
}

DeviceFactory::Accept PortWatch::Acceptance() const {
  if (awaited_.kind == DeviceId::Kind::kAbsent) return {};
  // Captured by value: the open uses this after releasing the lock, when the worker may change
  // sawAbsent_.
  return [awaited = awaited_, sawAbsent = sawAbsent_](const DeviceId& id) {
    return Returned(awaited, id, sawAbsent);
  };
}

bool PortWatch::TellOther(const DeviceId& found) {
  if (found.kind == DeviceId::Kind::kAbsent || SameDevice(awaited_, found) || found == other_)
    return false;
  other_ = found;
  return true;
}

std::optional<PortWatch::Look> PortWatch::Due() const {
  if (!on_ || retryPosted_) return std::nullopt;
  return Look{gen_, portName_, awaited_, sawAbsent_};
}

PortWatch::Sight PortWatch::See(DeviceFactory& devices, const Look& look) {
  Sight s;
  s.now = devices.Identify(look.portName);
  const bool present = s.now.kind != DeviceId::Kind::kAbsent;
  const bool first = look.awaited.kind == DeviceId::Kind::kAbsent;
  s.back = first ? present : Returned(look.awaited, s.now, look.sawAbsent);
  // An adapter port may come back under another name, while this one is empty or another's.
  if (!s.back && !first && !(present && SameDevice(look.awaited, s.now))) {
    s.moved = devices.FindMoved(look.awaited);
    // sawAbsent speaks of the watched name only, so it does not count for the new one.
    s.back = !s.moved.empty() && Returned(look.awaited, devices.Identify(s.moved), false);
    if (!s.back) s.moved.clear();
  }
  // The awaited device still there but not made anew is neither back nor other.
  s.other = !s.back && !first && present && !SameDevice(look.awaited, s.now);
  return s;
}

PortWatch::Tell PortWatch::Seen(const Look& look, const Sight& sight) {
  if (look.gen != gen_ || !on_ || retryPosted_) return Tell::kNothing;
  // Serves the next look; this one was judged with the older value.
  if (sight.now.kind == DeviceId::Kind::kAbsent) sawAbsent_ = true;
  if (sight.back) {
    // Due gives no look until RetryTaken clears this, so retries never pile up.
    retryPosted_ = true;
    return Tell::kRetry;
  }
  if (sight.other && !(sight.now == postedOther_)) {
    postedOther_ = sight.now;
    return Tell::kOther;
  }
  return Tell::kNothing;
}

}  // namespace serial
