// A file that the session's records are appended to, through the system's own calls (linux/ or
// win32/, as the build picks).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class AppendFile {
 public:
  // Opens path (UTF-8) for appending, making the file when it is missing; an existing file keeps
  // what it holds. A last path component that is a symbolic link, a device, a pipe or a folder
  // is refused. Null with why (the operator's words, UTF-8) when it cannot be opened.
  static std::unique_ptr<AppendFile> Open(const std::string& path, std::string& why);
  ~AppendFile();
  AppendFile(const AppendFile&) = delete;
  AppendFile& operator=(const AppendFile&) = delete;

  // One write of the system for bytes (another only for what it left), never flushed to the
  // disk: what was written survives the program, not the machine. False with why once the
  // bytes cannot all go, or the file is no longer in its folder.
  bool Append(std::string_view bytes, std::string& why);

 private:
  explicit AppendFile(std::intptr_t handle) : handle_(handle) {}
  std::intptr_t handle_;
};

// The line end of the system's text files: LF on Linux, CR LF on Windows.
std::string_view TextLineEnd();
