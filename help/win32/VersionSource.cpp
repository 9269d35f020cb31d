/*
 * Reads a file's version resource through the Windows version functions: Load must succeed first,
 * since the block it keeps is what both look-ups query, and after a failed Load they return
 * nothing.
 */
#include <windows.h>

#include <cstring>

#include "help/VersionSource.h"

namespace verinfo {

bool VersionSource::Load(const std::string& fileName) {
  block_.clear();
  DWORD unused = 0;
  const DWORD size = GetFileVersionInfoSizeA(fileName.c_str(), &unused);
  if (size == 0) return false;
  block_.assign(size, 0);
  if (!GetFileVersionInfoA(fileName.c_str(), 0, size, block_.data())) {
    block_.clear();
    return false;
  }
  return true;
}

std::optional<verinfo::Translation> VersionSource::Translation() const {
  void* value = nullptr;
  UINT length = 0;
  if (block_.empty() ||
      !VerQueryValueA(block_.data(), "\\VarFileInfo\\Translation", &value, &length) || length < 4)
    return std::nullopt;
  WORD words[2];
  // Language comes first, then code page; copying avoids relying on the alignment of value.
  std::memcpy(words, value, sizeof words);
  return verinfo::Translation{words[0], words[1]};
}

// VerQueryValueA gives the text in the ANSI code page, which is 1250 on a Polish Windows.
std::optional<std::string> VersionSource::String(const std::string& path) const {
  void* value = nullptr;
  UINT length = 0;
  if (block_.empty() || !VerQueryValueA(block_.data(), path.c_str(), &value, &length) || !value)
    return std::nullopt;
  const char* text = static_cast<const char*>(value);
  return std::string(text, strnlen(text, length));
}

std::string OwnExecutablePath() {
  std::string path(MAX_PATH, '\0');
  for (;;) {
    const DWORD n = GetModuleFileNameA(nullptr, path.data(), DWORD(path.size()));
    if (n == 0) return {};
    // A length equal to the buffer size means the path was cut, so the buffer doubles, 260 to 520
    // and on, until it fits.
    if (n < path.size()) return path.substr(0, n);
    path.resize(path.size() * 2);
  }
}

}  // namespace verinfo
