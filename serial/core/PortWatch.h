// The watch for a port's device while the port cannot be open: when a name is watched, how often
// it is looked at, what a look counts as the device back or as another device, and what each side
// is told. After a loss only the device the port had is opened again, made anew (DeviceIdentity.h);
// after an open that found no device, or found the port held by another program, whatever the name
// leads to.
//
// The GUI thread starts and ends the watch and opens what it is told; the worker looks. Both hold
// the port's lock around every call but See, which the worker makes without it, and the GUI
// thread's calls that touch only what it alone changes (On, Awaited, TellOther, ForgetOther,
// Other).
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "serial/core/Device.h"
#include "serial/core/DeviceIdentity.h"
#include "serial/core/PortState.h"

namespace serial {

class PortWatch {
 public:
  // How often the watched name is looked at, whether its port was missing or busy: a returning
  // device opens well within a second, and the idle program stays asleep between looks.
  static constexpr std::chrono::milliseconds kInterval{250};

  // Whether an open that failed for why is followed by a watch: a port that is not there, or is
  // held by another program, is; a bare pty number never is.
  static bool AfterFailure(const OpenFailure& why, const std::string& portName);
  // Whether the loss of device is: a bare pty number belongs to whoever gets it next.
  static bool AfterLoss(const DeviceId& device) { return !NeverReturns(device); }

  // ---- the GUI thread

  // Watches portName for the device lost, or, without one, for whatever appears there. False when
  // that name is already watched: the watch goes on as it was.
  bool Start(const std::string& portName, const DeviceId* lost);
  // False when there was no watch.
  bool Stop();
  bool On() const { return on_; }
  // Whether the watch that gen names still holds: what a look posted may be stale.
  bool Holds(uint64_t gen) const { return on_ && gen_ == gen; }
  // The device awaited; kind kAbsent when any will do.
  const DeviceId& Awaited() const { return awaited_; }
  // What the open of a returning device takes: only the awaited one, made anew; anything when
  // none is awaited.
  DeviceFactory::Accept Acceptance() const;
  // The retry a look posted has run.
  void RetryTaken() { retryPosted_ = false; }
  // Whether found, met on the name while a device is awaited, is told to the operator as another
  // device: one that is not the awaited one, each once in a row, until the watch starts again or
  // the port opens.
  bool TellOther(const DeviceId& found);
  void ForgetOther() { other_ = {}; }
  // The other device last told of; kind kAbsent when none.
  const DeviceId& Other() const { return other_; }

  // ---- the worker

  // What one look is for.
  struct Look {
    uint64_t gen = 0;
    std::string portName;
    DeviceId awaited;
    bool sawAbsent = false;
  };
  // What one look saw.
  struct Sight {
    DeviceId now;       // what the name leads to
    bool back = false;  // the awaited device, or the first to appear when none is awaited
    std::string moved;  // when back under another name: that name
    bool other = false;
  };
  enum class Tell : uint8_t {
    kNothing,
    kRetry,  // the GUI thread is to open the device (Sight::moved: there)
    kOther,  // the GUI thread is to hear of another device on the name (Sight::now)
  };

  uint64_t Gen() const { return gen_; }
  // The look due now; none while the GUI thread has a retry still to run.
  std::optional<Look> Due() const;
  // Looks at what the name (or, for an adapter, another name) leads to. Without the lock.
  static Sight See(DeviceFactory& devices, const Look& look);
  // Takes what a look saw: what the GUI thread is to be told. A look the watch no longer holds
  // (ended, started again, or a retry posted meanwhile) tells nothing.
  Tell Seen(const Look& look, const Sight& sight);

 private:
  bool on_ = false;
  std::string portName_;
  uint64_t gen_ = 0;
  bool retryPosted_ = false;
  DeviceId awaited_;
  // Where nothing tells a node made anew, the name must first be seen gone: a node that stays
  // would otherwise be reopened and lost again without end.
  bool sawAbsent_ = false;
  DeviceId postedOther_;  // the last other device the worker posted, so each is posted once
  DeviceId other_;        // the GUI thread's: the last other device told
};

}  // namespace serial
