// Under Wine, a serial line is a socat pty pair whose two ends the test script maps to COM
// ports: the program opens one, the test plays the far end on the other through a comm handle
// of its own. What only Linux can do to the line (hang it up, read its termios) the test asks
// of Linux programs, which Wine starts like any other. Windows only.
#pragma once

#include <windows.h>

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "tests/support/LineBounds.h"

namespace support {

std::string Env(const char* name);

// The comm handle of a COM port by its name, opened for overlapped use.
HANDLE OpenComm(const std::string& name, DWORD access);

// Starts a Linux program by its path; Wine neither waits for it nor passes on its status.
bool StartLinux(const std::string& program, std::string commandLine);

// One pair as the script names it.
struct ComPairNames {
  std::string port, peer, socatPid, portTty;
};

class ComFar {
 public:
  // The next pair of TOVIK_WIN_LINE_PAIRS ("port,far,socat pid,port's tty path" entries
  // separated by ";") within the test's TOVIK_WIN_LINES that this process has not used yet, so
  // that no test sees another's bytes or hang-up. Null with why set when there is none; none
  // set when the script offers no pairs.
  static std::unique_ptr<ComFar> Next(std::string& why, bool& none);
  ~ComFar();
  ComFar(const ComFar&) = delete;
  ComFar& operator=(const ComFar&) = delete;

  const std::string& port() const { return names_.port; }

  // As WriteAll, ReadSome and ReadExactly of a pty's master (linux/PtyPair.h).
  bool Write(std::string_view bytes, const Between& between = {}, int boundMs = kLineBoundMs);
  std::string ReadSome(std::size_t max, int waitMs);
  std::string Read(std::size_t n, const Between& between = {}, int boundMs = kLineBoundMs);

  // Ends the pair's socat, which closes both masters: the line as an unplugged adapter leaves
  // it. Only once the port has read all that the far end wrote (a pty drops what it still
  // holds). False when socat cannot be asked to end.
  bool HangUpOnceDelivered();

  // The bit rate of the port's side of the line, read with stty; 0 when it cannot be read.
  uint32_t PortLineBaud();

 private:
  ComFar(HANDLE h, ComPairNames names);
  HANDLE h_;
  HANDLE ev_;
  ComPairNames names_;
  int asked_ = 0;
};

// TOVIK_WIN_RECONNECT_PORT: a COM port that the script maps to the link path
// TOVIK_WIN_WORK/reconnect-near, so that it leads to whichever pty the link names at the time:
// the test's own socat makes the line, ends it and makes another under the same name.
class ReturningSocat {
 public:
  // Null with why set when the script named no such port.
  static std::unique_ptr<ReturningSocat> FromEnv(std::string& why);
  ~ReturningSocat() { Stop(); }
  ReturningSocat(const ReturningSocat&) = delete;
  ReturningSocat& operator=(const ReturningSocat&) = delete;

  const std::string& port() const { return port_; }
  // True once the port is there.
  bool Start();
  // Ends socat and waits until the port is gone.
  void Stop();

 private:
  ReturningSocat(std::string work, std::string port)
      : work_(std::move(work)), port_(std::move(port)) {}
  std::string Pid() const { return work_ + "/reconnect.pid"; }
  bool PresentWithin(bool present, int ms) const;
  std::string work_, port_;
  bool running_ = false;
};

}  // namespace support
