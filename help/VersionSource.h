// Where a file's version block comes from, and the two look-ups in it: on Linux the
// executable's ELF section read by this program, on Windows the version resource through
// GetFileVersionInfoA and VerQueryValueA. CMake builds one of the two.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "help/VersionBlock.h"

namespace verinfo {

class VersionSource {
 public:
  // False when the file has no version block or cannot be read.
  bool Load(const std::string& fileName);
  // The first entry of "\VarFileInfo\Translation" of the loaded block.
  std::optional<verinfo::Translation> Translation() const;
  // The text at a path such as "\StringFileInfo\041504e2\CompanyName", up to its terminating
  // zero, in code page 1250; path components match without regard to letter case.
  std::optional<std::string> String(const std::string& path) const;

 private:
  std::vector<uint8_t> block_;
};

// The full path of the running program's own file.
std::string OwnExecutablePath();

}  // namespace verinfo
