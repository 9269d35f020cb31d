// A pseudo-terminal pair standing in for a serial line: the program opens the slave by its
// path, the test or benchmark plays the far end on the master. Linux only.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "tests/support/LineBounds.h"

namespace support {

// The far end of a line on the descriptor fd (blocking or not). Each waits with poll, never
// spinning on a full or an empty line.
// Writes all of bytes; false when the line fails, between gives up, or the line takes nothing
// for boundMs.
bool WriteAll(int fd, std::string_view bytes, const Between& between = {},
              int boundMs = kLineBoundMs);
// At most max bytes of what arrives within waitMs; empty when nothing did.
std::string ReadSome(int fd, std::size_t max, int waitMs);
// n bytes, or fewer when the rest do not come within boundMs or between gives up.
std::string ReadExactly(int fd, std::size_t n, const Between& between = {},
                        int boundMs = kLineBoundMs);

class PtyPair {
 public:
  enum class Master { Blocking, NonBlocking };
  enum class Slave { Kept, Closed };
  enum class Line { Raw, Cooked };

  // A raw line passes every byte value through unchanged until the program sets the line
  // itself; a cooked one is as the kernel makes a new terminal (echo, CR LF, line editing). A
  // closed slave is opened only by the program, so its closing is the line's last close; a kept
  // one holds the line open.
  explicit PtyPair(Master master = Master::NonBlocking, Slave slave = Slave::Closed,
                   Line line = Line::Raw);
  ~PtyPair();
  PtyPair(const PtyPair&) = delete;
  PtyPair& operator=(const PtyPair&) = delete;

  bool ok() const { return master_ >= 0; }
  int master() const { return master_; }
  int slave() const { return slave_; }  // -1 unless kept
  const std::string& path() const { return path_; }

  // The far end's reads and writes on the master, as WriteAll, ReadSome and ReadExactly.
  bool Write(std::string_view bytes, const Between& between = {}, int boundMs = kLineBoundMs) {
    return WriteAll(master_, bytes, between, boundMs);
  }
  std::string ReadSome(std::size_t max, int waitMs) {
    return support::ReadSome(master_, max, waitMs);
  }
  std::string Read(std::size_t n, const Between& between = {}, int boundMs = kLineBoundMs) {
    return ReadExactly(master_, n, between, boundMs);
  }

  // Hangs the line up once the program has read all that was written to it (a pty drops what
  // it still holds when its master goes). False, the line still up, when the program does not
  // take it within boundMs.
  bool HangUpOnceDelivered(const Between& between = {}, int boundMs = kLineBoundMs);

  // Gives the master up to the caller, who then closes it.
  int TakeMaster();
  void CloseMaster();
  void CloseSlave();

 private:
  int master_ = -1;
  int slave_ = -1;
  std::string path_;
};

// The line at path opened for looking at its queue (FIONREAD, poll), also while a port of this
// process holds it exclusively; -1 when neither works.
int OpenView(const std::string& path);

// True when the slave side, opened as view, holds no byte the program has not read yet.
// FIONREAD alone misses what the kernel has taken from the master but not yet passed to the
// line discipline (deferred work that lags under load), and a hang-up drops those bytes too;
// polling the slave runs that work first.
bool SlaveHoldsNothing(int view);

// True when no program holds the line at path: it opens, and nobody has it locked.
bool LineFree(const std::string& path);

}  // namespace support
