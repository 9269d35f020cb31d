#include "common/ParentConsole.h"

#include <io.h>
#include <windows.h>

#include <cerrno>
#include <string>

namespace {

// A stream redirected to a file or pipe has a handle of a known type and stays as it is.
bool Unattached(DWORD which) {
  return GetFileType(GetStdHandle(which)) == FILE_TYPE_UNKNOWN;
}

}  // namespace

void UseParentConsole() {
  const bool out = Unattached(STD_OUTPUT_HANDLE);
  const bool err = Unattached(STD_ERROR_HANDLE);
  if ((!out && !err) || !AttachConsole(ATTACH_PARENT_PROCESS)) return;
  if (out) std::freopen("CONOUT$", "w", stdout);
  if (err) std::freopen("CONOUT$", "w", stderr);
}

bool WriteText(std::FILE* stream, std::string_view text) {
  // What was written through the stream before goes first.
  if (std::fflush(stream) != 0) return false;
  const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
  DWORD mode = 0;
  if (handle == INVALID_HANDLE_VALUE || !GetConsoleMode(handle, &mode)) {
    std::fwrite(text.data(), 1, text.size(), stream);
    return std::fflush(stream) == 0 && !std::ferror(stream);
  }
  if (text.empty()) return true;
  const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0);
  std::wstring wide(std::size_t(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), wide.data(), size);
  for (std::size_t done = 0; done < wide.size();) {
    DWORD written = 0;
    if (!WriteConsoleW(handle, wide.data() + done, DWORD(wide.size() - done), &written, nullptr) ||
        written == 0) {
      errno = EIO;
      return false;
    }
    done += written;
  }
  return true;
}
