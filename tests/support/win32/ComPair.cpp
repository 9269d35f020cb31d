/*
 * Splits the work between Win32 calls, which move the bytes and count the queues, and Linux
 * commands started through Wine, which end a socat, make one or ask for a bit rate. ComFar::Next
 * picks a pair from the environment and opens its far port; reads and writes then share that
 * handle and one event, so they must run one at a time. A started command reports nothing back, so
 * PortLineBaud and ReturningSocat look for its effect: a file that appears, a port that comes or
 * goes.
 */
#include "tests/support/win32/ComPair.h"

#include "serial/core/Device.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

namespace support {

namespace {

using Clock = std::chrono::steady_clock;

// Waits stay short while between has work to do.
constexpr DWORD kSliceMs = 5;

// Bytes waiting in a comm handle's receive and transmit queues.
bool Queues(HANDLE h, DWORD& in, DWORD& out) {
  DWORD errors = 0;
  COMSTAT stat{};
  if (!ClearCommError(h, &errors, &stat)) return false;
  in = stat.cbInQue;
  out = stat.cbOutQue;
  return true;
}

// Whether a pair's port is among this test's own: TOVIK_WIN_LINES ("first-last" port numbers,
// from the test's CTest entry) keeps tests that run in one Wine prefix off each other's lines.
bool OwnPort(const std::string& port) {
  const char* range = std::getenv("TOVIK_WIN_LINES");
  int first = 0, last = 0;
  // Without a readable range every port counts as own. With "3-6", COM4 is in and COM10 is out, as
  // numbers are compared and not text.
  if (!range || std::sscanf(range, "%d-%d", &first, &last) != 2) return true;
  int number = 0;
  if (std::sscanf(port.c_str(), "COM%d", &number) != 1) return false;
  return number >= first && number <= last;
}

}  // namespace

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

HANDLE OpenComm(const std::string& name, DWORD access) {
  return CreateFileA(("\\\\.\\" + name).c_str(), access, 0, nullptr, OPEN_EXISTING,
                     FILE_FLAG_OVERLAPPED, nullptr);
}

bool StartLinux(const std::string& program, std::string commandLine) {
  STARTUPINFOA si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!CreateProcessA(("Z:" + program).c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0,
                      nullptr, nullptr, &si, &pi))
    return false;
  // Closing the handles does not end the process; it only gives up this side's hold on it.
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return true;
}

std::unique_ptr<ComFar> ComFar::Next(std::string& why, bool& none) {
  // Counts across all calls in the process, as an index into a list that is parsed anew each time,
  // so the two variables must not change between calls.
  static size_t used = 0;
  std::vector<ComPairNames> pairs;
  std::stringstream all(Env("TOVIK_WIN_LINE_PAIRS"));
  for (std::string entry; std::getline(all, entry, ';');) {
    std::stringstream fields(entry);
    ComPairNames p;
    std::getline(fields, p.port, ',');
    std::getline(fields, p.peer, ',');
    std::getline(fields, p.socatPid, ',');
    std::getline(fields, p.portTty, ',');
    // The last two fields may be empty: the pair still carries bytes, but HangUpOnceDelivered then
    // returns false and PortLineBaud 0.
    if (!p.peer.empty() && OwnPort(p.port)) pairs.push_back(p);
  }
  none = pairs.empty();
  if (none) {
    why = "TOVIK_WIN_LINE_PAIRS names no line pairs (set by the Wine scripts)";
    return nullptr;
  }
  if (used >= pairs.size()) {
    why = "every pair in TOVIK_WIN_LINE_PAIRS is used";
    return nullptr;
  }
  // Counted as used before it is opened, so a pair that fails to open is not tried again.
  ComPairNames p = pairs[used++];
  HANDLE h = OpenComm(p.peer, GENERIC_READ | GENERIC_WRITE);
  if (h == INVALID_HANDLE_VALUE) {
    why = "cannot open " + p.peer;
    return nullptr;
  }
  return std::unique_ptr<ComFar>(new ComFar(h, std::move(p)));
}

ComFar::ComFar(HANDLE h, ComPairNames names) : h_(h), names_(std::move(names)) {
  // Manual reset: the event stays signalled after a wait, so each transfer resets it before it
  // starts.
  ev_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  DCB dcb{};
  dcb.DCBlength = sizeof dcb;
  // Read first, so that the fields not set below keep the driver's values.
  GetCommState(h_, &dcb);
  dcb.BaudRate = CBR_115200;
  dcb.ByteSize = 8;
  dcb.Parity = NOPARITY;
  dcb.StopBits = ONESTOPBIT;
  dcb.fBinary = TRUE;
  dcb.fOutxCtsFlow = dcb.fOutxDsrFlow = dcb.fOutX = dcb.fInX = FALSE;
  dcb.fRtsControl = RTS_CONTROL_ENABLE;
  dcb.fDtrControl = DTR_CONTROL_ENABLE;
  SetCommState(h_, &dcb);
}

ComFar::~ComFar() {
  CancelIoEx(h_, nullptr);
  CloseHandle(h_);
  CloseHandle(ev_);
}

bool ComFar::Write(std::string_view bytes, const Between& between, int boundMs) {
  for (size_t done = 0; done < bytes.size();) {
    OVERLAPPED o{};
    o.hEvent = ev_;
    ResetEvent(ev_);
    // At most 65536 bytes go at once: 100000 bytes make a write of 65536 and one of 34464, each
    // with a boundMs of its own.
    DWORD n = DWORD(std::min<size_t>(bytes.size() - done, 1 << 16)), wrote = 0;
    if (!WriteFile(h_, bytes.data() + done, n, nullptr, &o)) {
      if (GetLastError() != ERROR_IO_PENDING) return false;
      const auto stalled = Clock::now() + std::chrono::milliseconds(boundMs);
      while (WaitForSingleObject(ev_, kSliceMs) == WAIT_TIMEOUT) {
        if ((between && !between()) || Clock::now() >= stalled) {
          CancelIoEx(h_, &o);
          // Waits for the cancelled write to end, since the system may use o and the caller's
          // bytes until then.
          GetOverlappedResult(h_, &o, &wrote, TRUE);
          return false;
        }
      }
    }
    if (!GetOverlappedResult(h_, &o, &wrote, TRUE) && wrote == 0) return false;
    done += wrote;
    if (between && !between()) return false;
  }
  return true;
}

// Wine leaves a read of an empty queue pending whatever the time-outs: read what is there.
std::string ComFar::ReadSome(size_t max, int waitMs) {
  const auto end = Clock::now() + std::chrono::milliseconds(waitMs);
  DWORD in = 0, out = 0;
  while (Queues(h_, in, out) && in == 0) {
    if (Clock::now() >= end) return {};
    Sleep(1);
  }
  if (in == 0) return {};
  // Asks for no more than is queued, so that the read need not wait for further bytes.
  std::string s(std::min<size_t>(max, in), '\0');
  OVERLAPPED o{};
  o.hEvent = ev_;
  ResetEvent(ev_);
  DWORD got = 0;
  if (!ReadFile(h_, s.data(), DWORD(s.size()), nullptr, &o)) {
    if (GetLastError() != ERROR_IO_PENDING) return {};
    if (WaitForSingleObject(ev_, 1000) != WAIT_OBJECT_0) CancelIoEx(h_, &o);
  }
  GetOverlappedResult(h_, &o, &got, TRUE);
  s.resize(got);
  return s;
}

std::string ComFar::Read(size_t n, const Between& between, int boundMs) {
  std::string got;
  const auto end = Clock::now() + std::chrono::milliseconds(boundMs);
  // The bound covers the whole read and is not renewed when bytes arrive.
  while (got.size() < n && Clock::now() < end) {
    if (between && !between()) break;
    got += ReadSome(n - got.size(), between ? int(kSliceMs) : 50);
  }
  return got;
}

bool ComFar::HangUpOnceDelivered() {
  if (names_.socatPid.empty()) return false;
  HANDLE view = OpenComm(names_.port, GENERIC_READ);
  if (view == INVALID_HANDLE_VALUE) return false;
  // A byte on its way through socat is in neither queue, so one empty look proves little: it takes
  // 1000 in a row, and any byte seen starts the count again. The loop has no time limit, so the
  // program must be reading.
  for (int quiet = 0; quiet < 1000;) {
    DWORD portIn = 0, farOut = 0, unused = 0;
    if (!Queues(view, portIn, unused) || !Queues(h_, unused, farOut)) break;
    quiet = portIn == 0 && farOut == 0 ? quiet + 1 : 0;
    Sleep(0);
  }
  CloseHandle(view);
  return StartLinux("/bin/kill", "kill " + names_.socatPid);
}

uint32_t ComFar::PortLineBaud() {
  std::string work = Env("TOVIK_WIN_WORK");
  if (work.empty() || names_.portTty.empty()) return 0;
  // The count gives each request its own file, such as baud.1.COM5 and then baud.2.COM5, so a late
  // answer to one is not taken for the next.
  std::string file = work + "/baud." + std::to_string(++asked_) + "." + names_.port;
  // Written aside and renamed, so that a file that is there is whole.
  if (!StartLinux("/bin/sh", "sh -c \"stty -F " + names_.portTty + " speed >" + file +
                                 ".part && mv " + file + ".part " + file + "\""))
    return 0;
  for (int i = 0; i < 500; ++i) {
    std::ifstream in("Z:" + file);
    uint32_t baud = 0;
    if (in >> baud) {
      // Closed first, because Windows does not delete a file that is still open this way.
      in.close();
      DeleteFileA(("Z:" + file).c_str());
      return baud;
    }
    Sleep(10);
  }
  return 0;
}

std::unique_ptr<ReturningSocat> ReturningSocat::FromEnv(std::string& why) {
  const std::string port = Env("TOVIK_WIN_RECONNECT_PORT"), work = Env("TOVIK_WIN_WORK");
  if (port.empty() || work.empty()) {
    why = "TOVIK_WIN_RECONNECT_PORT names no port (set by the Wine scripts)";
    return nullptr;
  }
  return std::unique_ptr<ReturningSocat>(new ReturningSocat(work, port));
}

// Looked for as the port's watch looks: opening and closing a pty's far end would hang it up.
bool ReturningSocat::PresentWithin(bool present, int ms) const {
  auto devices = serial::MakeSystemDeviceFactory();
  for (int waited = 0; waited < ms; waited += 10) {
    if (devices->Present(port_) == present) return true;
    Sleep(10);
  }
  return false;
}

bool ReturningSocat::Start() {
  const std::string nearLink = work_ + "/reconnect-near", farLink = work_ + "/reconnect-far";
  // The shell puts socat in the background and writes its process id to the file that Stop reads.
  if (!StartLinux("/bin/sh", "sh -c \"socat pty,raw,echo=0,link=" + nearLink +
                                 " pty,raw,echo=0,link=" + farLink + " & echo $! >" + Pid() + "\""))
    return false;
  // Set before the wait, so that Stop also ends a socat whose port did not show up in time.
  running_ = true;
  return PresentWithin(true, 5000);
}

void ReturningSocat::Stop() {
  if (!running_) return;
  running_ = false;
  // Waits for the port to go, or the next Start could take the old one for the new.
  if (StartLinux("/bin/sh", "sh -c \"kill $(cat " + Pid() + ")\"")) PresentWithin(false, 5000);
}

}  // namespace support
