#include "display/linux/OwnLine.h"

#include <fcntl.h>
#include <pty.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>
#include <atomic>
#include <cerrno>
#include <cstring>

#include "common/ErrnoWords.h"
#include "display/FrameLog.h"

namespace display {

namespace {

std::string Reason(const std::string& what) {
  return what + ": " + DataText(ErrnoWords(errno));
}

// A folder the user alone owns and may enter, seen through an open descriptor so that what was
// checked is what is used.
std::string CheckFolder(int fd, const std::string& path, uid_t uid) {
  struct stat st {};
  if (fstat(fd, &st) != 0) return Reason(path);
  if (!S_ISDIR(st.st_mode)) return path + " nie jest katalogiem";
  if (st.st_uid != uid) return path + " należy do innego użytkownika";
  if ((st.st_mode & 077) != 0) return path + " jest dostępny dla innych (prawa inne niż 700)";
  return {};
}

LinkFolder Opened(std::string path, uid_t uid) {
  // A trailing slash, or a last "." or "..", would have the link behind the name followed.
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  const std::string last = path.substr(path.rfind('/') + 1);
  if (last == "." || last == "..")
    return {{}, path + " nie jest nazwą katalogu (kończy się na . albo ..)"};
  const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ELOOP || errno == ENOTDIR)
      return {{}, path + " nie jest katalogiem (dowiązanie symboliczne albo plik)"};
    return {{}, Reason(path)};
  }
  std::string error = CheckFolder(fd, path, uid);
  close(fd);
  if (!error.empty()) return {{}, error};
  return {path, {}};
}

// The link of the line made last, for RemoveLinkNow: plain arrays, since a signal handler reads
// them.
struct LinkToRemove {
  int dir = -1;
  char name[256] = {};
  char target[128] = {};
};
LinkToRemove toRemove;
std::atomic<bool> toRemoveSet{false};

// Removes dir/name when it still points to target; async-signal-safe.
void RemoveIfOurs(int dir, const char* name, const char* target) {
  char now[sizeof LinkToRemove::target] = {};
  const ssize_t n = readlinkat(dir, name, now, sizeof now - 1);
  if (n <= 0) return;
  for (ssize_t i = 0; i <= n; ++i)
    if (now[i] != target[i]) return;
  unlinkat(dir, name, 0);
}

}  // namespace

void RemoveLinkNow() {
  if (toRemoveSet.exchange(false)) RemoveIfOurs(toRemove.dir, toRemove.name, toRemove.target);
}

LinkFolder FindLinkFolder(const char* runtimeDir, uid_t uid, const std::string& tmpRoot) {
  if (runtimeDir && *runtimeDir) {
    if (runtimeDir[0] != '/') return {{}, "XDG_RUNTIME_DIR nie jest ścieżką bezwzględną"};
    return Opened(runtimeDir, uid);
  }
  const std::string path = tmpRoot + "/tovik-display-" + std::to_string(uid);
  if (mkdir(path.c_str(), 0700) == 0) {
    // The umask may have taken more than the group's and others' rights.
    const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0 || fchmod(fd, 0700) != 0) {
      const std::string error = Reason(path);
      if (fd >= 0) close(fd);
      return {{}, error};
    }
    close(fd);
  } else if (errno != EEXIST) {
    return {{}, Reason(path)};
  }
  return Opened(path, uid);
}

std::unique_ptr<OwnLine> OwnLine::Make(const std::string& folder, const std::string& name,
                                       std::string& error) {
  std::unique_ptr<OwnLine> line(new OwnLine);
  line->name_ = name;
  line->linkPath_ = folder + "/" + name;
  line->dir_ = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (line->dir_ < 0) {
    error = Reason(folder);
    return nullptr;
  }
  // The lock, not the link, says whether a display holds the name: a link left by a display
  // that was killed is taken over.
  const std::string lockName = "." + name + ".lock";
  line->lock_ =
      openat(line->dir_, lockName.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (line->lock_ < 0) {
    error = Reason(folder + "/" + lockName);
    return nullptr;
  }
  if (flock(line->lock_, LOCK_EX | LOCK_NB) != 0) {
    error = errno == EWOULDBLOCK
                ? "nazwa " + line->linkPath_ + " jest zajęta: działa już na niej inny wyświetlacz"
                : Reason(folder + "/" + lockName);
    return nullptr;
  }
  struct stat st {};
  if (fstatat(line->dir_, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISLNK(st.st_mode)) {
    error = line->linkPath_ + " istnieje i nie jest dowiązaniem: nie zastępuję go";
    return nullptr;
  }

  if (openpty(&line->master_, &line->slave_, nullptr, nullptr, nullptr) != 0) {
    error = Reason("openpty");
    return nullptr;
  }
  fcntl(line->master_, F_SETFD, FD_CLOEXEC);
  fcntl(line->slave_, F_SETFD, FD_CLOEXEC);
  fcntl(line->master_, F_SETFL, fcntl(line->master_, F_GETFL) | O_NONBLOCK);
  // Raw from the start, so nothing is echoed back to the sender before it sets the line up.
  termios tio{};
  tcgetattr(line->slave_, &tio);
  cfmakeraw(&tio);
  tcsetattr(line->slave_, TCSANOW, &tio);
  char device[128] = {};
  if (ttyname_r(line->slave_, device, sizeof device) != 0) {
    error = Reason("ttyname");
    return nullptr;
  }
  line->devicePath_ = device;
  if (name.size() < sizeof toRemove.name) {
    toRemoveSet = false;
    toRemove.dir = line->dir_;
    std::memcpy(toRemove.name, name.c_str(), name.size() + 1);
    std::memcpy(toRemove.target, device, sizeof toRemove.target);
    toRemoveSet = true;
  }

  // Made beside the name and renamed over it, so the name never points nowhere.
  const std::string fresh = "." + name + ".new";
  unlinkat(line->dir_, fresh.c_str(), 0);
  if (symlinkat(device, line->dir_, fresh.c_str()) != 0 ||
      renameat(line->dir_, fresh.c_str(), line->dir_, name.c_str()) != 0) {
    error = Reason(line->linkPath_);
    unlinkat(line->dir_, fresh.c_str(), 0);
    return nullptr;
  }
  return line;
}

OwnLine::~OwnLine() {
  if (toRemoveSet && toRemove.dir == dir_) toRemoveSet = false;
  if (dir_ >= 0 && !devicePath_.empty() && devicePath_.size() < sizeof toRemove.target)
    RemoveIfOurs(dir_, name_.c_str(), devicePath_.c_str());
  for (int fd : {slave_, master_, lock_, dir_})
    if (fd >= 0) close(fd);
}

void OwnLine::ClearLeftExclusive() {
  int exclusive = 0;
  if (ioctl(slave_, TIOCGEXCL, &exclusive) != 0 || !exclusive) return;
  // The peer locks the device as it opens it; a lock this end can take means no peer is there.
  if (flock(slave_, LOCK_EX | LOCK_NB) != 0) return;
  ioctl(slave_, TIOCNXCL);
  flock(slave_, LOCK_UN);
}

}  // namespace display
