// The line-pair body under Wine: run.sh starts socat pty pairs and maps both ends of each to
// COM ports. The port opens one end; the test drives the other through its own comm handle.
// What only Linux can do to the line (hang it up, read its termios) the test asks of Linux
// programs, which Wine starts like any other.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "LinePairBody.h"
#include "serial/core/Clock.h"
#include "serial/core/Device.h"
#include "serial/core/SerialPort.h"
#include "tests/support/CountedLooks.h"

namespace linepair {
namespace {

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

HANDLE OpenComm(const std::string& name, DWORD access) {
  return CreateFileA(("\\\\.\\" + name).c_str(), access, 0, nullptr, OPEN_EXISTING,
                     FILE_FLAG_OVERLAPPED, nullptr);
}

// Starts a Linux program by its path; Wine does not wait for it or pass on its exit status.
bool StartLinux(const std::string& program, std::string commandLine) {
  STARTUPINFOA si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!CreateProcessA(("Z:" + program).c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0,
                      nullptr, nullptr, &si, &pi))
    return false;
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return true;
}

// Bytes waiting in a comm handle's receive and transmit queues.
bool Queues(HANDLE h, DWORD& in, DWORD& out) {
  DWORD errors = 0;
  COMSTAT stat{};
  if (!ClearCommError(h, &errors, &stat)) return false;
  in = stat.cbInQue;
  out = stat.cbOutQue;
  return true;
}

struct Pair {
  std::string port, peer, socatPid, portTty;
};

class ComEnd : public FarEnd {
 public:
  ComEnd(HANDLE h, Pair p) : h_(h), pair_(std::move(p)) {
    ev_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    DCB dcb{};
    dcb.DCBlength = sizeof dcb;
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
  ~ComEnd() override {
    CancelIoEx(h_, nullptr);
    CloseHandle(h_);
    CloseHandle(ev_);
  }

  bool Write(std::string_view bytes, const std::atomic<bool>& stop) override {
    for (size_t done = 0; done < bytes.size();) {
      OVERLAPPED o{};
      o.hEvent = ev_;
      ResetEvent(ev_);
      DWORD n = DWORD(std::min<size_t>(bytes.size() - done, 1 << 16)), wrote = 0;
      if (!WriteFile(h_, bytes.data() + done, n, nullptr, &o)) {
        if (GetLastError() != ERROR_IO_PENDING) return false;
        while (WaitForSingleObject(ev_, 50) == WAIT_TIMEOUT) {
          if (stop) {
            CancelIoEx(h_, &o);
            GetOverlappedResult(h_, &o, &wrote, TRUE);
            return false;
          }
        }
      }
      if (!GetOverlappedResult(h_, &o, &wrote, TRUE) && wrote == 0) return false;
      done += wrote;
      if (stop) return false;
    }
    return true;
  }

  // Wine leaves a read of an empty queue pending whatever the time-outs: read what is there.
  std::string ReadSome(size_t max, int timeoutMs) override {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    DWORD in = 0, out = 0;
    while (Queues(h_, in, out) && in == 0) {
      if (std::chrono::steady_clock::now() >= end) return {};
      Sleep(1);
    }
    if (in == 0) return {};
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

  // Closing a COM handle leaves socat's pair as it was; ending socat closes both masters.
  bool HangUpOnceDelivered() override {
    if (pair_.socatPid.empty()) return false;
    HANDLE view = OpenComm(pair_.port, GENERIC_READ);
    if (view == INVALID_HANDLE_VALUE) return false;
    for (int quiet = 0; quiet < 1000;) {
      DWORD portIn = 0, farOut = 0, unused = 0;
      if (!Queues(view, portIn, unused) || !Queues(h_, unused, farOut)) break;
      quiet = portIn == 0 && farOut == 0 ? quiet + 1 : 0;
      Sleep(0);
    }
    CloseHandle(view);
    return StartLinux("/bin/kill", "kill " + pair_.socatPid);
  }

  uint32_t PortLineBaud() override {
    std::string work = Env("TOVIK_WIN_WORK");
    if (work.empty() || pair_.portTty.empty()) return 0;
    std::string file = work + "/baud." + std::to_string(++asked_) + "." + pair_.port;
    // Written aside and renamed, so that a file that is there is whole.
    if (!StartLinux("/bin/sh", "sh -c \"stty -F " + pair_.portTty + " speed >" + file +
                                   ".part && mv " + file + ".part " + file + "\""))
      return 0;
    for (int i = 0; i < 500; ++i) {
      std::ifstream in("Z:" + file);
      uint32_t baud = 0;
      if (in >> baud) {
        in.close();
        DeleteFileA(("Z:" + file).c_str());
        return baud;
      }
      Sleep(10);
    }
    return 0;
  }

 private:
  HANDLE h_;
  HANDLE ev_;
  Pair pair_;
  int asked_ = 0;
};

// TOVIK_WIN_LINE_PAIRS: "port,far,socat pid,port's tty path" entries separated by ";"; each
// test takes a pair of its own, so no test sees another's bytes or hang-up.
LinePair NextComPair() {
  static size_t used = 0;
  std::vector<Pair> pairs;
  std::stringstream all(Env("TOVIK_WIN_LINE_PAIRS"));
  for (std::string entry; std::getline(all, entry, ';');) {
    std::stringstream fields(entry);
    Pair p;
    std::getline(fields, p.port, ',');
    std::getline(fields, p.peer, ',');
    std::getline(fields, p.socatPid, ',');
    std::getline(fields, p.portTty, ',');
    if (!p.peer.empty()) pairs.push_back(p);
  }
  if (pairs.empty())
    return {"", nullptr, "TOVIK_WIN_LINE_PAIRS names no line pairs (run by run.sh)", true};
  if (used >= pairs.size())
    return {"", nullptr, "every pair in TOVIK_WIN_LINE_PAIRS is used", false};
  Pair p = pairs[used++];
  HANDLE h = OpenComm(p.peer, GENERIC_READ | GENERIC_WRITE);
  if (h == INVALID_HANDLE_VALUE) return {"", nullptr, "cannot open " + p.peer, false};
  std::string port = p.port;
  return {port, std::make_unique<ComEnd>(h, std::move(p)), "", false};
}

// TOVIK_WIN_RECONNECT_PORT: a COM port that run.sh maps to the link path
// TOVIK_WIN_WORK/reconnect-near, which this test's own socat makes, ends and makes again.
class ReconnectSocat {
 public:
  ReconnectSocat(std::string work, std::string port)
      : work_(std::move(work)), port_(std::move(port)) {}
  ~ReconnectSocat() { Stop(); }
  bool Start() {
    const std::string nearLink = work_ + "/reconnect-near", farLink = work_ + "/reconnect-far";
    if (!StartLinux("/bin/sh", "sh -c \"socat pty,raw,echo=0,link=" + nearLink +
                                   " pty,raw,echo=0,link=" + farLink + " & echo $! >" + Pid() +
                                   "\""))
      return false;
    running_ = true;
    // Looked for as the watch looks: opening and closing a pty's far end would hang it up.
    auto devices = serial::MakeSystemDeviceFactory();
    for (int i = 0; i < 500; ++i) {
      if (devices->Present(port_)) return true;
      Sleep(10);
    }
    return false;
  }
  void Stop() {
    if (running_) StartLinux("/bin/sh", "sh -c \"kill $(cat " + Pid() + ")\"");
    running_ = false;
  }

 private:
  std::string Pid() const { return work_ + "/reconnect.pid"; }
  std::string work_, port_;
  bool running_ = false;
};

}  // namespace

TEST(WineReconnect, SocatLinkEndedAndMadeAgain) {
  const std::string port = Env("TOVIK_WIN_RECONNECT_PORT"), work = Env("TOVIK_WIN_WORK");
  if (port.empty() || work.empty()) GTEST_SKIP() << "run by run.sh";
  // The first tty wineserver opens becomes its controlling terminal, whose hang-up makes it
  // dump its objects: let that be a line that stays up, not the one this test ends.
  const HANDLE first = OpenComm(Env("TOVIK_WIN_PORT"), GENERIC_READ);
  if (first != INVALID_HANDLE_VALUE) CloseHandle(first);
  ReconnectSocat socat(work, port);
  ASSERT_TRUE(socat.Start());
  serial::SteadyClock clock;
  support::PumpedHandOff handOff;
  support::MemoryStore store;
  std::vector<int> kinds;
  auto* devices = new support::CountedLooks;  // the port's
  TSerialPort p(std::unique_ptr<serial::DeviceFactory>(devices), clock, handOff, store);
  p.OnPortEvent = [&](TSerialPort*, const serial::PortEvent& e) { kinds.push_back(e.kind); };
  p.SetCommPort(port);
  p.SetActive(true);
  ASSERT_TRUE(p.Active());

  socat.Stop();
  ASSERT_TRUE(handOff.PumpUntil([&] { return p.State() == serial::PortState::kLost; }));
  EXPECT_TRUE(p.Watching());
  const int lost = devices->looks;
  // The watch sees the name lead nowhere.
  ASSERT_TRUE(handOff.PumpUntil([&] { return devices->looks > lost; }, 20000));

  ASSERT_TRUE(socat.Start());
  const int back = devices->looks;
  ASSERT_TRUE(handOff.PumpUntil([&] { return p.Active(); }, 20000));
  EXPECT_LE(devices->looks, back + 1);  // at the watch's next look
  EXPECT_EQ(kinds, (std::vector<int>{serial::PortEvent::kOpened, serial::PortEvent::kLost,
                                     serial::PortEvent::kReturned}));
  p.SetActive(false);
}

INSTANTIATE_TEST_SUITE_P(Wine, OnLinePair, ::testing::Values(BackEnd{"SocatPair", NextComPair}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace linepair
