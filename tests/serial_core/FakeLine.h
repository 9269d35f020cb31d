// A simulated line for the link's rules: a fake device whose time moves only when the worker
// waits on it and a fake clock reading that time (the hand-off the test thread pumps and the
// store are tests/support's). Time runs up to a horizon the test sets and then stands, so the
// worker idles. It also stands while the GUI thread's side has work, which takes no simulated
// time.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "serial/core/Clock.h"
#include "serial/core/Device.h"
#include "tests/support/PumpedHandOff.h"

namespace fake {

struct Arrival {
  uint64_t at;  // ms since the start of the simulation
  std::string bytes;
  uint32_t flags = 0;
  bool hangUp = false;
};

// One simulated line; time is shared by all lines through SimTime.
struct SimTime {
  std::mutex mu;
  std::condition_variable cv;
  uint64_t now = 0;  // ms since the start
  uint64_t horizon = 10000;
  uint32_t base = 0;  // tick count at the start
  std::function<bool()> guiBusy;
  uint64_t standing = 0;  // waits that found time standing at the horizon
};

class SimClock : public serial::Clock {
 public:
  explicit SimClock(SimTime& t) : t_(t) {}
  uint32_t NowMs() override {
    std::lock_guard lk(t_.mu);
    return uint32_t(t_.base + t_.now);
  }

 private:
  SimTime& t_;
};

// The status lines from a moment on, and the changes the driver counts on the way.
struct ModemStep {
  uint64_t at;
  std::array<bool, serial::kModemLineCount> on;
  serial::ModemCounts counted{};  // added to the line's counts
};

// What one port name leads to.
struct Line {
  std::vector<Arrival> arrivals;  // in time order
  size_t nextArrival = 0;
  std::string unread;
  uint32_t flags = 0;
  bool hungUp = false;
  std::string written;
  uint64_t lastWriteAt = 0;  // when bytes were last taken
  uint64_t usPerByte = 0;    // transmit pace; 0 takes everything at once
  uint64_t txFreeUs = 0;
  std::function<bool(const serial::LineSettings&)> refuses;
  serial::Refused cannotDo = serial::Refused::kNone;  // what a refusal names
  std::vector<serial::LineSettings> applied;          // accepted ones
  int refusals = 0;
  bool dtr = false, rts = false, brk = false;
  bool controlLines = true;           // false: DTR and RTS are refused, as a pty does
  bool modemKnown = false;            // false: the status lines cannot be read, as on a pty
  std::vector<ModemStep> modemSteps;  // in time order
  size_t nextModemStep = 0;
  std::array<bool, serial::kModemLineCount> modemOn{};
  serial::ModemCounts modemCounts{};
  std::vector<std::pair<uint64_t, std::string>> controlLog;  // when each was set: "DTR 1"
  int opens = 0, purges = 0;
  // holdReads keeps the worker's next read from returning until cleared; readHeld says it is
  // there, and a purge meanwhile is counted in purgesDuringRead.
  bool holdReads = false, readHeld = false;
  int purgesDuringRead = 0;
  bool open = false;
  bool woken = false;
  int waits = 0;  // waits the worker began on the line
  // Of those, the ones begun while arrival i was the next to come: the waits the worker made
  // for each arrival.
  std::vector<int> waitsForArrival;
  bool present = true;  // false: its device has gone (a pulled adapter)
  int presenceLooks = 0;
  // What the name leads to while present; kind kAbsent: the system tells nothing of it.
  serial::DeviceId id;
};

class SimDevice : public serial::Device {
 public:
  SimDevice(SimTime& t, Line& l) : t_(t), l_(l) {}
  ~SimDevice() override {
    std::lock_guard lk(t_.mu);
    l_.open = false;
  }

  bool ApplyLineSettings(const serial::LineSettings& s) override {
    std::lock_guard lk(t_.mu);
    if (l_.refuses && l_.refuses(s)) {
      ++l_.refusals;
      return false;
    }
    l_.applied.push_back(s);
    return true;
  }
  serial::Refused CannotDo(const serial::LineSettings&) const override { return l_.cannotDo; }
  bool SetDTR(bool on) override { return Control("DTR", l_.dtr, on); }
  bool SetRTS(bool on) override { return Control("RTS", l_.rts, on); }
  bool SetBreak(bool on) override { return Control("BRK", l_.brk, on); }

  bool ReadModem(serial::ModemReading& m) override {
    std::lock_guard lk(t_.mu);
    while (l_.nextModemStep < l_.modemSteps.size() &&
           l_.modemSteps[l_.nextModemStep].at <= t_.now) {
      const ModemStep& s = l_.modemSteps[l_.nextModemStep++];
      l_.modemOn = s.on;
      for (size_t i = 0; i < serial::kModemLineCount; ++i) l_.modemCounts[i] += s.counted[i];
    }
    if (!l_.modemKnown) return false;
    m.on = l_.modemOn;
    m.haveCounts = true;
    m.counts = l_.modemCounts;
    return true;
  }

  serial::LineCheck Check() override {
    std::lock_guard lk(t_.mu);
    Arrive();
    serial::LineCheck c;
    c.errorFlags = l_.flags;
    l_.flags = 0;
    c.waiting = l_.unread.size();
    return c;
  }

  serial::IoResult Read(std::string& out, size_t max) override {
    std::unique_lock lk(t_.mu);
    if (l_.holdReads) {
      l_.readHeld = true;
      t_.cv.wait(lk, [&] { return !l_.holdReads; });
      l_.readHeld = false;
    }
    Arrive();
    serial::IoResult r;
    r.bytes = std::min(max, l_.unread.size());
    out.append(l_.unread, 0, r.bytes);
    l_.unread.erase(0, r.bytes);
    r.gone = r.bytes == 0 && l_.hungUp;
    return r;
  }

  serial::IoResult Write(const char* data, size_t n) override {
    std::lock_guard lk(t_.mu);
    serial::IoResult r;
    if (l_.hungUp) {
      r.gone = true;
      return r;
    }
    uint64_t nowUs = t_.now * 1000;
    if (l_.usPerByte == 0) {
      r.bytes = n;
    } else {
      if (l_.txFreeUs + l_.usPerByte < nowUs) l_.txFreeUs = nowUs;
      while (r.bytes < n && l_.txFreeUs <= nowUs) {
        ++r.bytes;
        l_.txFreeUs += l_.usPerByte;
      }
    }
    l_.written.append(data, r.bytes);
    if (r.bytes) l_.lastWriteAt = t_.now;
    return r;
  }

  void Purge() override {
    Locked([&] {
      ++l_.purges;
      if (l_.readHeld) ++l_.purgesDuringRead;
      l_.unread.clear();
    });
  }

  unsigned Wait(uint32_t timeoutMs, bool wantWritable) override {
    std::unique_lock lk(t_.mu);
    ++l_.waits;
    if (l_.waitsForArrival.size() <= l_.nextArrival) l_.waitsForArrival.resize(l_.nextArrival + 1);
    ++l_.waitsForArrival[l_.nextArrival];
    if (l_.woken) {
      l_.woken = false;
      return serial::kWaitWoken;
    }
    // Time stands while the GUI thread's side has work; the wait then goes on, as a real one
    // would, unless it is woken meanwhile.
    while (t_.guiBusy && t_.guiBusy()) {
      t_.cv.wait_for(lk, std::chrono::milliseconds(1));
      if (l_.woken) {
        l_.woken = false;
        return serial::kWaitWoken;
      }
    }
    // Bytes already in the driver make the line readable at once, as poll says.
    Arrive();
    if (!l_.unread.empty()) return AtOnce(serial::kWaitReadable);
    uint64_t target = t_.now + timeoutMs;
    uint64_t event = UINT64_MAX;
    unsigned what = 0;
    if (l_.nextArrival < l_.arrivals.size()) {
      event = l_.arrivals[l_.nextArrival].at;
      what = l_.arrivals[l_.nextArrival].hangUp ? serial::kWaitHangUp : serial::kWaitReadable;
    }
    if (wantWritable && l_.usPerByte) {
      uint64_t slot = (l_.txFreeUs + 999) / 1000;
      if (slot < event) {
        event = slot;
        what = serial::kWaitWritable;
      }
    }
    if (event > target) {
      event = target;
      what = serial::kWaitTimeout;
    }
    if (event > t_.horizon) {
      // Time stands at the horizon: idle in real time until woken or moved on.
      t_.now = std::max(t_.now, t_.horizon);
      ++t_.standing;
      t_.cv.notify_all();
      t_.cv.wait_for(lk, std::chrono::milliseconds(20));
      bool woken = l_.woken;
      l_.woken = false;
      return woken ? serial::kWaitWoken : serial::kWaitTimeout;
    }
    if (event <= t_.now) return AtOnce(what);
    spun_ = 0;
    t_.now = event;
    return what;
  }

  void Wake() override {
    Locked([&] { l_.woken = true; });
    t_.cv.notify_all();
  }

 private:
  template <class F>
  void Locked(F f) {
    std::lock_guard lk(t_.mu);
    f();
  }
  bool Control(const char* name, bool& field, bool on) {
    std::lock_guard lk(t_.mu);
    if (name[0] != 'B' && !l_.controlLines) return false;
    field = on;
    l_.controlLog.push_back({t_.now, std::string(name) + (on ? " 1" : " 0")});
    return true;
  }
  void Arrive() {
    while (l_.nextArrival < l_.arrivals.size() && l_.arrivals[l_.nextArrival].at <= t_.now) {
      const Arrival& a = l_.arrivals[l_.nextArrival++];
      l_.unread += a.bytes;
      l_.flags |= a.flags;
      l_.hungUp |= a.hangUp;
    }
  }

  // Waits that end at once, in a row, are a spin: a real clock moves on under it, so this one
  // does too, and the spin shows in the count of waits instead of as a hang.
  unsigned AtOnce(unsigned what) {
    if (++spun_ == kSpinsPerMs) {
      spun_ = 0;
      ++t_.now;
    }
    return what;
  }
  static constexpr int kSpinsPerMs = 100;
  SimTime& t_;
  Line& l_;
  int spun_ = 0;
};

// Port names lead to lines; a name with no line, or whose line is not present, does not open.
class SimFactory : public serial::DeviceFactory {
 public:
  SimFactory(SimTime& t, std::map<std::string, Line>& lines) : t_(t), lines_(lines) {}
  using serial::DeviceFactory::Open;
  std::unique_ptr<serial::Device> Open(const std::string& name, serial::OpenFailure& why) override {
    std::lock_guard lk(t_.mu);
    why = {};
    why.path = name;
    auto it = lines_.find(name);
    if (it == lines_.end() || !it->second.present) {
      why.fault = serial::OpenFault::kNoDevice;
      return nullptr;
    }
    if (it->second.open) {
      why.fault = serial::OpenFault::kBusy;
      return nullptr;
    }
    it->second.open = true;
    ++it->second.opens;
    return std::make_unique<SimDevice>(t_, it->second);
  }
  bool Present(const std::string& name) override {
    return Identify(name).kind != serial::DeviceId::Kind::kAbsent;
  }
  serial::DeviceId Identify(const std::string& name) override {
    std::lock_guard lk(t_.mu);
    auto it = lines_.find(name);
    if (it == lines_.end()) return {};
    ++it->second.presenceLooks;
    if (!it->second.present) return {};
    serial::DeviceId id = it->second.id;
    if (id.kind == serial::DeviceId::Kind::kAbsent) id.kind = serial::DeviceId::Kind::kUnknown;
    if (id.path.empty()) id.path = name;
    return id;
  }
  // The present line that is the same adapter port.
  std::string FindMoved(const serial::DeviceId& id) override {
    std::lock_guard lk(t_.mu);
    for (const auto& [name, line] : lines_)
      if (line.present && line.id.kind == serial::DeviceId::Kind::kUsb &&
          serial::SameUsbPort(line.id.usb, id.usb))
        return name;
    return {};
  }

 private:
  SimTime& t_;
  std::map<std::string, Line>& lines_;
};

}  // namespace fake
