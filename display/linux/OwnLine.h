// The display's own line: a pseudo-terminal pair whose far end is offered to Tovik under a link
// of a stable name, in a folder that only the user can write. POSIX only.
#pragma once

#include <sys/types.h>
#include <memory>
#include <string>

namespace display {

// The folder of the links: runtimeDir ($XDG_RUNTIME_DIR) when given, else <tmpRoot>/tovik-display-
// <uid>, made with mode 700 when missing. Either must be a real folder (no symbolic link) owned
// by uid that no one else may enter; anything else is refused.
struct LinkFolder {
  std::string path;
  std::string error;  // why there is none (UTF-8)
};
LinkFolder FindLinkFolder(const char* runtimeDir, uid_t uid, const std::string& tmpRoot = "/tmp");

// Takes away the link of the line made last, if it still points to that line's pseudo-terminal,
// unless that line has already taken it away. Async-signal-safe: for a fatal signal's handler and
// for exit() called from deep inside a library, where no destructor runs.
void RemoveLinkNow();

class OwnLine {
 public:
  // A new pair with its link folder/name; empty with error set when the pair cannot be made or
  // another display holds the name.
  static std::unique_ptr<OwnLine> Make(const std::string& folder, const std::string& name,
                                       std::string& error);
  ~OwnLine();
  OwnLine(const OwnLine&) = delete;
  OwnLine& operator=(const OwnLine&) = delete;

  // The display's end, non-blocking.
  int Fd() const { return master_; }
  // What Tovik opens: the link.
  const std::string& LinkPath() const { return linkPath_; }
  // The pseudo-terminal the link points to.
  const std::string& DevicePath() const { return devicePath_; }

  // A peer that opened the line exclusively leaves that mark behind when it closes, since this
  // end keeps the line open; clears it once no peer holds the line's lock, so the next one can
  // open it. Call now and then.
  void ClearLeftExclusive();

 private:
  OwnLine() = default;
  int dir_ = -1;
  int lock_ = -1;
  int master_ = -1;
  int slave_ = -1;
  std::string name_;
  std::string linkPath_;
  std::string devicePath_;
};

}  // namespace display
