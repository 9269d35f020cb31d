// The serial port's worker thread: it writes what Send hands it, gathers received bytes into
// clusters by the link's rules, hands each to the GUI thread, and looks for a watched port's
// device (PortWatch.h).
// TSerialPort (SerialPort.cpp) is the GUI thread's side of the same port.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "serial/core/DeviceIdentity.h"
#include "serial/core/PortState.h"
#include "serial/core/PortWatch.h"

namespace serial {

class Clock;
class Device;
class DeviceFactory;
class HandOff;

struct Cluster {
  std::string bytes;
  uint32_t errorState = 0;
};

// One cluster on its way to the GUI thread.
struct Ticket {
  bool done = false;     // queued and its event has run
  bool dropped = false;  // the port closed before the GUI thread took it
  bool wake = false;     // the worker holds bytes or is writing: it must hear of done at once
};

// What the GUI thread and the worker share.
struct WorkerShared {
  // Read by the worker without locks.
  std::atomic<uint16_t> clusterSize{0};
  std::atomic<uint32_t> rtoChar{0};
  std::atomic<uint16_t> rtoExtra{0};
  std::atomic<bool> stripNull{false};
  std::atomic<bool> readRequest{false};
  std::atomic<bool> sendInProgress{false};
  std::atomic<uint64_t> liveSession{0};  // 0: the port is closed or closing

  // Under mu.
  std::mutex mu;
  std::condition_variable cv;
  bool quit = false;
  bool sessionPending = false;
  bool sessionRunning = false;
  uint64_t sessionCounter = 0;
  std::shared_ptr<Device> device;  // the GUI thread's; the worker takes it for a session
  std::shared_ptr<Ticket> ticket;
  std::optional<std::string> pendingWrite;
  uint32_t pendingTimeoutMs = 0;
  int64_t pendingTag = 0;
  PortWatch watch;  // the GUI thread's reads of it aside (PortWatch.h)
  // A timed break: held from breakStart (the clock's ms) for breakLength; a send waits for it.
  bool breakHeld = false;
  uint32_t breakStart = 0, breakLength = 0;
};

// What the worker asks of the GUI thread; each is posted through the hand-off and runs there.
class GuiSide {
 public:
  virtual ~GuiSide() = default;
  // The awaited device is there again (gen: the watch it was seen by), under the port's name or,
  // when path is not empty, as the adapter port moved to that name.
  virtual void Retry(uint64_t gen, std::string path) = 0;
  // Another device holds the watched name.
  virtual void OtherDevice(uint64_t gen, DeviceId found) = 0;
  // The device of session went away; it was last seen working at the node time seenNs.
  virtual void Lose(uint64_t session, int64_t seenNs) = 0;
  virtual void WriteEnded(PortEvent::Kind kind, int64_t tag, size_t sent, size_t total) = 0;
  virtual void TakeCluster(Ticket& t, Cluster cl) = 0;
  // The status lines of session changed, or were seen for the first time.
  virtual void ModemChanged(uint64_t session, const ModemStatus& status) = 0;
  // The timed break of session was released.
  virtual void BreakEnded(uint64_t session) = 0;
};

class PortWorker {
 public:
  // alive turns false, on the GUI thread, once gui may no longer be called.
  PortWorker(WorkerShared& shared, DeviceFactory& devices, Clock& clock, HandOff& handOff,
             GuiSide& gui, std::shared_ptr<bool> alive);
  // The thread's body: runs sessions and watches until quit.
  void Run();

 private:
  class Session;  // one open port's time on the worker

  void RunPendingSession(std::unique_lock<std::mutex>& lk);
  void Watch(std::unique_lock<std::mutex>& lk);

  WorkerShared& sh_;
  DeviceFactory& devices_;
  Clock& clock_;
  HandOff& handOff_;
  GuiSide& gui_;
  std::shared_ptr<bool> alive_;
};

}  // namespace serial
