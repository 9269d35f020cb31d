// TSerialPort's own state on the GUI thread, shared by the files that make up the component:
// SerialPort.cpp, its behaviour, and SerialPortProperties.cpp, its published properties. Not for
// use outside them.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "serial/core/Device.h"
#include "serial/core/PortWorker.h"
#include "serial/core/SerialPort.h"
#include "serial/core/SettingsCodec.h"

// The GUI thread's side of the port; the worker's is PortWorker.
struct TSerialPort::Impl : serial::WorkerShared, serial::GuiSide {
  Impl(TSerialPort* owner, std::unique_ptr<serial::DeviceFactory> devices, serial::Clock& clock,
       serial::HandOff& handOff, serial::SettingsStore& store);

  TSerialPort* owner;
  std::unique_ptr<serial::DeviceFactory> devices;
  serial::Clock& clock;
  serial::HandOff& handOff;
  serial::SettingsStore& store;

  // GUI thread only.
  serial::PortSettings s;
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

  // The published settings the worker reads, and the line they ask for.
  void Publish();
  serial::LineSettings Line() const;
  void Raise(const serial::PortEvent& e);
  void Raise(serial::PortEvent::Kind kind);

  // A request to the open line, and what the operator is told of it.
  void ApplyLine();
  void NoteApplied(bool accepted);
  void Take();
  void MarkTold();
  std::pair<serial::LineSettings, serial::LineSettings> Shown(
      const serial::LineSettings& asked, const serial::LineSettings& line) const;
  void TellOtherwise();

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

  void DeriveCharTimes();

  // Opening, failing, closing and losing the port, and the watch for its device.
  bool Open(bool returning = false, const std::string& path = {});
  void OpenSaved();
  void Failed(const serial::OpenFailure& why);
  void Close();
  void CloseDevice();
  void Lose(uint64_t session, int64_t seenNs) override;
  void StartWatch(const serial::DeviceId* lost);
  void StopWatch();
  bool WatchHolds(uint64_t gen);
  void Retry(uint64_t gen, std::string path) override;
  void OtherDevice(uint64_t gen, serial::DeviceId found) override;
  void TellOther(const serial::DeviceId& found);

  // The control lines, the break and the status lines.
  void EndBreak();
  void SwitchControl(serial::ControlLine line, bool on);
  void ModemChanged(uint64_t session, const serial::ModemStatus& status) override;
  void BreakEnded(uint64_t session) override;

  // What the worker hands over.
  void WriteEnded(serial::PortEvent::Kind kind, int64_t tag, size_t sent, size_t total) override;
  void TakeCluster(serial::Ticket& t, serial::Cluster cl) override;
};
