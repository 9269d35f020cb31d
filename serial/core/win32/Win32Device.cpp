// The Win32 comm back end: one overlapped handle, the line watched by WaitCommEvent and checked
// by ClearCommError.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>

#include "serial/core/Device.h"
#include "serial/core/PortName.h"
#include "serial/core/win32/ModemBits.h"
#include "serial/core/win32/PortDevices.h"
#include "serial/core/win32/Win32Dcb.h"

namespace serial {
namespace {

// While bytes keep coming and WaitCommEvent cannot tell of them (Wine on a pty), the line is
// looked at this often instead of at the link's 75 ms.
constexpr DWORD kBusyPollMs = 2;
// A read of bytes the driver holds ends at once; this bounds one that does not.
constexpr DWORD kReadGraceMs = 100;

// What a removed adapter or a hung-up line answers.
bool DeviceGoneError(DWORD e) {
  switch (e) {
    case ERROR_ACCESS_DENIED:
    case ERROR_BAD_COMMAND:
    case ERROR_GEN_FAILURE:
    case ERROR_DEVICE_REMOVED:
    case ERROR_INVALID_HANDLE:
    case ERROR_FILE_NOT_FOUND:
    case ERROR_DEV_NOT_EXIST:
    case ERROR_NOT_READY:
    case ERROR_HANDLE_EOF:
    case ERROR_BROKEN_PIPE:
      return true;
    default:
      return false;
  }
}

IoResult Failure(DWORD e) {
  IoResult r;
  r.gone = DeviceGoneError(e);
  r.failed = !r.gone;
  return r;
}

// An OVERLAPPED with its own manual-reset event.
struct Overlapped : OVERLAPPED {
  Overlapped() : OVERLAPPED{} { hEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr); }
  ~Overlapped() {
    if (hEvent) CloseHandle(hEvent);
  }
  Overlapped(const Overlapped&) = delete;
  Overlapped& operator=(const Overlapped&) = delete;
  bool Signalled() const { return WaitForSingleObject(hEvent, 0) == WAIT_OBJECT_0; }
};

class Win32Device : public Device {
 public:
  Win32Device(HANDLE h, HANDLE claim, const DCB& initial)
      : h_(h),
        claim_(claim),
        wake_(CreateEventA(nullptr, FALSE, FALSE, nullptr)),
        dtr_(initial.fDtrControl == DTR_CONTROL_ENABLE),
        rts_(initial.fRtsControl == RTS_CONTROL_ENABLE) {}

  bool Usable() const { return wake_ && read_.hEvent && write_.hEvent && comm_.hEvent; }

  ~Win32Device() override {
    // Every overlapped request must have ended before its OVERLAPPED and buffer go.
    SetCommMask(h_, 0);
    CancelIoEx(h_, nullptr);
    DWORD n;
    if (commWaiting_) GetOverlappedResult(h_, &comm_, &n, TRUE);
    if (writing_) GetOverlappedResult(h_, &write_, &n, TRUE);
    CloseHandle(h_);
    CloseHandle(claim_);
    if (wake_) CloseHandle(wake_);
  }

  bool ApplyLineSettings(const LineSettings& s) override {
    // A refused queue size does not stop the line settings.
    if (s.rxQueueSize != askedRx_ || s.txQueueSize != askedTx_) {
      SetupComm(h_, s.rxQueueSize, s.txQueueSize);
      askedRx_ = s.rxQueueSize;
      askedTx_ = s.txQueueSize;
    }
    DCB dcb{};
    dcb.DCBlength = sizeof dcb;
    if (!GetCommState(h_, &dcb)) return false;
    win32::FillDcb(dcb, s, dtr_, rts_);
    if (!SetCommState(h_, &dcb)) return false;
    return true;
  }

  bool ReportLine(LineReport& r) override {
    DCB dcb{};
    dcb.DCBlength = sizeof dcb;
    if (!GetCommState(h_, &dcb)) return false;
    r = win32::ReportFromDcb(dcb);
    return true;
  }

  // A port without modem lines refuses these; the port stays open.
  bool SetDTR(bool on) override {
    dtr_ = on;
    return EscapeCommFunction(h_, on ? SETDTR : CLRDTR);
  }
  bool SetRTS(bool on) override {
    rts_ = on;
    return EscapeCommFunction(h_, on ? SETRTS : CLRRTS);
  }

  // Windows keeps no change counts: the events WaitCommEvent gave since the last look stand in.
  bool ReadModem(ModemReading& m) override {
    DWORD ms = 0;
    if (!GetCommModemStatus(h_, &ms)) return false;
    const auto on = LinesFromModemStatus(ms);
    modemCounts_ = CountsFromEvents(modemCounts_, modemEvents_, modemOn_, on);
    modemEvents_ = 0;
    modemOn_ = on;
    m.on = on;
    m.haveCounts = true;
    m.counts = modemCounts_;
    return true;
  }
  bool SetBreak(bool on) override { return (on ? SetCommBreak(h_) : ClearCommBreak(h_)) != 0; }

  LineCheck Check() override {
    LineCheck c;
    DWORD errors = 0;
    COMSTAT stat{};
    if (ClearCommError(h_, &errors, &stat)) {
      // CE_RXOVER .. CE_BREAK are the link's own five flags; those a read cleared count too.
      c.errorFlags = errors | lostErrors_;
      lostErrors_ = 0;
      c.waiting = stat.cbInQue;
    } else {
      c.gone = DeviceGoneError(GetLastError());
    }
    return c;
  }

  IoResult Read(std::string& out, size_t max) override {
    // Only what the driver holds is asked for: Wine leaves an overlapped read of an empty queue
    // pending despite the time-outs that make Windows return at once.
    DWORD errors = 0;
    COMSTAT stat{};
    if (!ClearCommError(h_, &errors, &stat)) return Failure(GetLastError());
    lostErrors_ |= errors;
    max = std::min<size_t>(max, stat.cbInQue);
    if (max == 0) return {};
    if (raw_.size() < max) raw_.resize(max);
    DWORD got = 0;
    if (!ReadFile(h_, raw_.data(), DWORD(max), nullptr, &read_)) {
      DWORD e = GetLastError();
      if (e != ERROR_IO_PENDING) return Failure(e);
      if (WaitForSingleObject(read_.hEvent, kReadGraceMs) != WAIT_OBJECT_0) CancelIoEx(h_, &read_);
    }
    if (!GetOverlappedResult(h_, &read_, &got, TRUE) && got == 0) {
      DWORD e = GetLastError();
      if (e != ERROR_OPERATION_ABORTED) return Failure(e);
    }
    out.append(raw_.data(), got);
    if (got > 0) gotSinceWait_ = true;
    IoResult r;
    r.bytes = got;
    return r;
  }

  // The overlapped write goes on in the driver between calls. A call for the same bytes takes
  // up the write under way; a call for other bytes, or a Wait that wants no write, gives it up.
  IoResult Write(const char* data, size_t n) override {
    if (n == 0) return {};
    if (writing_) {
      if (n != pending_.size() || std::memcmp(data, pending_.data(), n) != 0) {
        AbandonWrite();
      } else {
        DWORD done = 0;
        if (GetOverlappedResult(h_, &write_, &done, FALSE)) {
          writing_ = false;
          IoResult r;
          r.bytes = done;
          return r;
        }
        DWORD e = GetLastError();
        if (e == ERROR_IO_INCOMPLETE) return {};
        writing_ = false;
        return Failure(e);
      }
    }
    pending_.assign(data, n);
    DWORD done = 0;
    ResetEvent(write_.hEvent);
    if (WriteFile(h_, pending_.data(), DWORD(n), nullptr, &write_)) {
      GetOverlappedResult(h_, &write_, &done, TRUE);
      IoResult r;
      r.bytes = done;
      return r;
    }
    DWORD e = GetLastError();
    if (e != ERROR_IO_PENDING) return Failure(e);
    writing_ = true;
    return {};
  }

  void Purge() override {
    PurgeComm(h_, PURGE_TXABORT | PURGE_RXABORT | PURGE_TXCLEAR | PURGE_RXCLEAR);
  }

  unsigned Wait(uint32_t timeoutMs, bool wantWritable) override {
    if (!wantWritable) {
      AbandonWrite();
    } else if (!writing_) {
      return kWaitWritable;
    }
    bool gotBytes = gotSinceWait_;
    gotSinceWait_ = false;

    // A failed or aborted WaitCommEvent means "check the line now"; the wait after that check
    // is a timed one, so the line is still checked when the driver cannot signal (Wine on a
    // pty ends every WaitCommEvent at once).
    if (!commWaiting_ && !timedNext_) {
      events_ = 0;
      ResetEvent(comm_.hEvent);
      if (WaitCommEvent(h_, &events_, &comm_)) {
        modemEvents_ |= events_;
        return kWaitReadable;
      }
      DWORD e = GetLastError();
      if (e != ERROR_IO_PENDING) {
        timedNext_ = true;
        return DeviceGoneError(e) ? kWaitHangUp : kWaitReadable;
      }
      commWaiting_ = true;
    }
    timedNext_ = false;

    HANDLE handles[3];
    DWORD count = 0;
    handles[count++] = wake_;
    if (commWaiting_) handles[count++] = comm_.hEvent;
    if (writing_) handles[count++] = write_.hEvent;
    DWORD ms = timeoutMs;
    if (!commWaiting_ && gotBytes) ms = std::min(ms, kBusyPollMs);
    DWORD w = WaitForMultipleObjects(count, handles, FALSE, ms);

    unsigned r = kWaitTimeout;
    // The wake event resets itself when the wait takes it.
    if (w == WAIT_OBJECT_0 || WaitForSingleObject(wake_, 0) == WAIT_OBJECT_0) r |= kWaitWoken;
    if (commWaiting_ && comm_.Signalled()) {
      commWaiting_ = false;
      DWORD n;
      if (GetOverlappedResult(h_, &comm_, &n, FALSE)) {
        modemEvents_ |= events_;
        r |= kWaitReadable;
      } else {
        DWORD e = GetLastError();
        timedNext_ = true;
        r |= DeviceGoneError(e) ? kWaitHangUp : kWaitReadable;
      }
    }
    if (writing_ && write_.Signalled()) r |= kWaitWritable;
    return r;
  }

  void Wake() override { SetEvent(wake_); }

 private:
  void AbandonWrite() {
    if (!writing_) return;
    CancelIoEx(h_, &write_);
    DWORD done;
    GetOverlappedResult(h_, &write_, &done, TRUE);
    writing_ = false;
  }

  HANDLE h_;
  HANDLE claim_;
  HANDLE wake_;
  std::atomic<bool> dtr_, rts_;
  uint16_t askedRx_ = 0, askedTx_ = 0;  // GUI thread

  // Worker only (and the destructor, once the worker has let go).
  Overlapped read_, write_, comm_;
  std::string raw_;
  std::string pending_;  // the bytes of the write under way
  bool writing_ = false;
  DWORD events_ = 0;
  bool commWaiting_ = false;
  bool timedNext_ = false;
  bool gotSinceWait_ = false;
  DWORD lostErrors_ = 0;   // flags ClearCommError gave to a read, for the next check
  DWORD modemEvents_ = 0;  // since the last ReadModem
  std::array<bool, kModemLineCount> modemOn_{};
  ModemCounts modemCounts_{};
};

class Win32DeviceFactory : public DeviceFactory {
  // Windows' comm drivers refuse a second opening, Wine does not for a device; a named mapping
  // per device keeps a second user of this program off the port there too, and holds the
  // process ID of the user, so that the refused one can name it. Null when it is taken, with the
  // holder filled in where it can be read.
  static HANDLE Claim(const std::string& path, OpenFailure& why) {
    std::string name = "Local\\Tovik.port.";
    for (char c : path) name += c == '\\' ? '/' : c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
    HANDLE m = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(DWORD),
                                  name.c_str());
    if (!m) return nullptr;
    const bool taken = GetLastError() == ERROR_ALREADY_EXISTS;
    if (auto* pid = static_cast<DWORD*>(MapViewOfFile(m, FILE_MAP_WRITE, 0, 0, sizeof(DWORD)))) {
      if (taken)
        NameHolder(*pid, why);
      else
        *pid = GetCurrentProcessId();
      UnmapViewOfFile(pid);
    }
    if (!taken) return m;
    CloseHandle(m);
    return nullptr;
  }

  // The program file's name of process pid ("tovik.exe"); nothing when it cannot be read.
  static void NameHolder(DWORD pid, OpenFailure& why) {
    HANDLE process = pid ? OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid) : nullptr;
    if (!process) return;
    char file[MAX_PATH];
    DWORD size = sizeof file;
    if (QueryFullProcessImageNameA(process, 0, file, &size)) {
      const std::string full(file, size);
      why.holder = full.substr(full.find_last_of("\\/") + 1);
      why.holderPid = pid;
    }
    CloseHandle(process);
  }

 public:
  std::unique_ptr<Device> Open(const std::string& portName, OpenFailure& why) override {
    why = {};
    why.path = PortDevicePath(portName);
    const std::string& path = why.path;
    // CreateFileA would end the name at a zero byte and open another device.
    if (portName.find('\0') != std::string::npos) {
      why.fault = OpenFault::kNoDevice;
      return nullptr;
    }
    HANDLE claim = Claim(path, why);
    if (!claim) {
      why.fault = OpenFault::kBusy;
      return nullptr;
    }
    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                           FILE_FLAG_OVERLAPPED, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
      const DWORD e = GetLastError();
      CloseHandle(claim);
      why.code = int(e);
      switch (e) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_DEV_NOT_EXIST:
        case ERROR_BAD_UNIT:
          why.fault = OpenFault::kNoDevice;
          break;
        // A comm driver answers so both a second opening and a user it does not let in.
        case ERROR_ACCESS_DENIED:
          why.fault = OpenFault::kDeniedOrBusy;
          break;
        case ERROR_SHARING_VIOLATION:
          why.fault = OpenFault::kBusy;
          break;
        default:
          why.fault = OpenFault::kOther;
          break;
      }
      return nullptr;
    }
    // Only comm devices: "\\.\" also reaches volumes, pipes and NUL.
    DCB dcb{};
    dcb.DCBlength = sizeof dcb;
    COMMTIMEOUTS immediate{MAXDWORD, 0, 0, 0, 0};
    if (GetFileType(h) != FILE_TYPE_CHAR || !GetCommState(h, &dcb) ||
        !SetCommTimeouts(h, &immediate)) {
      CloseHandle(h);
      CloseHandle(claim);
      why.fault = OpenFault::kNotSerial;
      return nullptr;
    }
    SetCommMask(h, EV_RXCHAR | EV_RXFLAG | EV_ERR | EV_BREAK | EV_CTS | EV_DSR | EV_RLSD | EV_RING);
    auto d = std::make_unique<Win32Device>(h, claim, dcb);
    if (!d->Usable()) {
      why.fault = OpenFault::kOther;
      return nullptr;
    }
    return d;
  }

  // Looked at without opening it: an open and close of a pty's far end by someone else than
  // its holder would hang the line up. Windows maps a present COM name to a device; Wine maps
  // none, and says of a name that leads nowhere that it is of no device type.
  bool Present(const std::string& portName) override {
    if (portName.find('\0') != std::string::npos) return false;
    char target[1024];
    if (QueryDosDeviceA(portName.c_str(), target, sizeof target) != 0) return true;
    if (GetFileAttributesA(PortDevicePath(portName).c_str()) != INVALID_FILE_ATTRIBUTES)
      return true;
    switch (GetLastError()) {
      case ERROR_FILE_NOT_FOUND:
      case ERROR_PATH_NOT_FOUND:
      case ERROR_BAD_DEV_TYPE:
      case ERROR_DEV_NOT_EXIST:
        return false;
      default:
        return true;  // something answered
    }
  }

  // The device instance behind the COM name; where none is found (Wine lists none) the name
  // counts as the same port when it returns.
  DeviceId Identify(const std::string& portName) override {
    DeviceId id;
    if (!Present(portName)) return id;
    id.path = portName;
    id.instance = DeviceBehind(portName, DeviceClasses::kPorts).instance;
    id.kind = id.instance.empty() ? DeviceId::Kind::kUnknown : DeviceId::Kind::kLine;
    return id;
  }
};

}  // namespace

std::unique_ptr<DeviceFactory> MakeSystemDeviceFactory() {
  return std::make_unique<Win32DeviceFactory>();
}

}  // namespace serial
