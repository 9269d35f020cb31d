#include "monitor/AppendFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace {

std::string Reason(int code) {
  switch (code) {
    case ENOSPC:
    case EDQUOT:
      return "brak miejsca na dysku";
    case EFBIG:
      return "plik osiągnął największy dozwolony rozmiar";
    case EACCES:
    case EPERM:
      return "brak uprawnień";
    case ENOENT:
    case ENOTDIR:
      return "nie ma takiego folderu";
    case ELOOP:
      return "to dowiązanie symboliczne";
    case EISDIR:
      return "to folder";
    case EROFS:
      return "system plików tylko do odczytu";
    case ENXIO:
      return "to nie jest zwykły plik";
    case EIO:
      return "błąd wejścia/wyjścia";
    default:
      return "błąd systemu nr " + std::to_string(code);
  }
}

}  // namespace

std::unique_ptr<AppendFile> AppendFile::Open(const std::string& path, std::string& why) {
  // A file past its size limit must fail its write and be told, not end the program.
  std::signal(SIGXFSZ, SIG_IGN);
  // Without O_NONBLOCK a pipe named by mistake would hold the open until a reader came.
  const int fd =
      ::open(path.c_str(),
             O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0) {
    why = Reason(errno);
    return nullptr;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    why = Reason(ENXIO);
    return nullptr;
  }
  ::fcntl(fd, F_SETFL, O_WRONLY | O_APPEND);
  return std::unique_ptr<AppendFile>(new AppendFile(fd));
}

AppendFile::~AppendFile() {
  ::close(int(handle_));
}

bool AppendFile::Append(std::string_view bytes, std::string& why) {
  const int fd = int(handle_);
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      why = Reason(errno);
      return false;
    }
    bytes.remove_prefix(std::size_t(n));
  }
  // A file whose folder was removed takes writes that nobody will ever read.
  struct stat st {};
  if (::fstat(fd, &st) == 0 && st.st_nlink == 0) {
    why = "plik lub jego folder usunięto";
    return false;
  }
  return true;
}

std::string_view TextLineEnd() {
  return "\n";
}
