/*
 * Opens or creates a disk file for writing at its end, and turns Windows error codes into Polish
 * messages. Open returns an object that owns the handle until its destructor closes it, or null
 * with the message in why. Append then writes through that handle and reports failure the same
 * way.
 */
#include "monitor/AppendFile.h"

#include <windows.h>

namespace {

// The first call only measures and the second fills. The length is passed explicitly, so n counts
// no terminator.
std::wstring Wide(const std::string& utf8) {
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0);
  std::wstring out(std::size_t(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), out.data(), n);
  return out;
}

std::string Reason(DWORD code) {
  switch (code) {
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return "brak miejsca na dysku";
    case ERROR_ACCESS_DENIED:
      return "brak uprawnień";
    case ERROR_PATH_NOT_FOUND:
    case ERROR_FILE_NOT_FOUND:
      return "nie ma takiego folderu";
    case ERROR_SHARING_VIOLATION:
      return "plik jest zajęty przez inny program";
    case ERROR_WRITE_PROTECT:
      return "nośnik chroniony przed zapisem";
    case ERROR_DEV_NOT_EXIST:
    case ERROR_NETNAME_DELETED:
      return "nośnik lub udział sieciowy zniknął";
    default:
      return "błąd systemu nr " + std::to_string(code);
  }
}

}  // namespace

// Asking for FILE_APPEND_DATA without FILE_WRITE_DATA makes writes land at the end of the file,
// even after another program has extended it.
std::unique_ptr<AppendFile> AppendFile::Open(const std::string& path, std::string& why) {
  // The reparse point itself is opened, not followed, so a link is seen and refused.
  const HANDLE h =
      CreateFileW(Wide(path).c_str(), FILE_APPEND_DATA | FILE_READ_ATTRIBUTES,
                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                  FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    why = Reason(GetLastError());
    return nullptr;
  }
  BY_HANDLE_FILE_INFORMATION info{};
  // The type is tested first, so a pipe or console is turned away before its file information is
  // asked for.
  const bool plain = GetFileType(h) == FILE_TYPE_DISK && GetFileInformationByHandle(h, &info) &&
                     !(info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT |
                                                FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE));
  if (!plain) {
    CloseHandle(h);
    why = "to nie jest zwykły plik";
    return nullptr;
  }
  return std::unique_ptr<AppendFile>(new AppendFile(reinterpret_cast<std::intptr_t>(h)));
}

AppendFile::~AppendFile() {
  CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

bool AppendFile::Append(std::string_view bytes, std::string& why) {
  const HANDLE h = reinterpret_cast<HANDLE>(handle_);
  // A write may take fewer bytes than asked, and the rest goes round again. Empty input succeeds
  // without a write.
  while (!bytes.empty()) {
    DWORD written = 0;
    if (!WriteFile(h, bytes.data(), DWORD(bytes.size()), &written, nullptr) || written == 0) {
      why = Reason(GetLastError());
      return false;
    }
    bytes.remove_prefix(written);
  }
  return true;
}

std::string_view TextLineEnd() {
  return "\r\n";
}
