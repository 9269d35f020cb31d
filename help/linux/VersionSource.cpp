#include "help/VersionSource.h"
#include "help/linux/ElfSection.h"

namespace verinfo {

bool VersionSource::Load(const std::string& fileName) {
  block_ = ReadElfSection(fileName, kSectionName, kMaxBlockSize).value_or(std::vector<uint8_t>());
  return !block_.empty();
}

std::optional<verinfo::Translation> VersionSource::Translation() const {
  if (block_.empty()) return std::nullopt;
  return QueryTranslation(block_);
}

std::optional<std::string> VersionSource::String(const std::string& path) const {
  if (block_.empty()) return std::nullopt;
  return QueryVersionString(block_, path);
}

// The running image itself, even when its file has since been replaced or moved.
std::string OwnExecutablePath() {
  return "/proc/self/exe";
}

}  // namespace verinfo
