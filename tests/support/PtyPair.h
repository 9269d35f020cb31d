// A pseudo-terminal pair standing in for a serial line: the program opens the slave by its
// path, the test or benchmark plays the far end on the master. Linux only.
#pragma once

#include <string>

namespace support {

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

  // Gives the master up to the caller, who then closes it.
  int TakeMaster();
  void CloseMaster();
  void CloseSlave();

 private:
  int master_ = -1;
  int slave_ = -1;
  std::string path_;
};

// True when the slave side, opened as view, holds no byte the program has not read yet.
// FIONREAD alone misses what the kernel has taken from the master but not yet passed to the
// line discipline (deferred work that lags under load), and a hang-up drops those bytes too;
// polling the slave runs that work first.
bool SlaveHoldsNothing(int view);

}  // namespace support
