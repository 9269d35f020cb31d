/*
 * Fills a record of strings from an executable's version block. GetInfo loads the file, turns its
 * translation into a path prefix, looks up each key of a table under that prefix, and then cuts
 * the file version it found into four parts. When the file or its translation cannot be had, the
 * properties all get the same placeholder.
 */
#include "help/CEVersionInfo.h"

#include "help/VersionSource.h"

#include <cstdio>
#include <optional>
#include <utility>

namespace {

// The property for each string key, in reading order. The key names are the block's own;
// they are looked up without regard to letter case.
constexpr struct {
  const char* key;
  // A pointer to member, so that one loop in GetInfo can fill all the string properties.
  std::string TCEVersionInfo::*property;
} kStringKeys[] = {
    {"CompanyName", &TCEVersionInfo::CompanyName},
    {"FileDescription", &TCEVersionInfo::FileDescription},
    {"FileVersion", &TCEVersionInfo::FileVersion},
    {"InternalName", &TCEVersionInfo::Internalname},
    {"LegalCopyright", &TCEVersionInfo::LegalCopyright},
    {"LegalTradeMarks", &TCEVersionInfo::LegalTradeMarks},
    {"OriginalFilename", &TCEVersionInfo::OriginalFilename},
    {"ProductName", &TCEVersionInfo::ProductName},
    {"ProductVersion", &TCEVersionInfo::ProductVersion},
    {"Comments", &TCEVersionInfo::Comments},
};

}  // namespace

FileVersionParts SplitFileVersion(std::string_view v) {
  const std::string none(kInfoNotAvailable);
  if (v.empty()) return {none, none, none, none};
  const char separator = v.find('.') != std::string_view::npos   ? '.'
                         : v.find(',') != std::string_view::npos ? ','
                                                                 : 0;
  // The placeholder holds neither separator, so a missing file version ends here and its four
  // parts are missing too.
  if (separator == 0) return {none, none, none, none};

  // The text before the first separator; `rest` keeps what follows it, or all of itself when
  // it holds none.
  auto take = [separator](std::string_view& rest) {
    const std::size_t cut = rest.find(separator);
    if (cut == std::string_view::npos) return std::string();
    std::string part(rest.substr(0, cut));
    rest.remove_prefix(cut + 1);
    return part;
  };
  FileVersionParts parts;
  // A rest without a separator is left for Build: "1.2" gives "1", two empty parts and "2", while
  // "1.2.3.4.5" ends with the build "4.5".
  parts.MajorVersion = take(v);
  parts.MinorVersion = take(v);
  parts.Release = take(v);
  parts.Build = std::string(v);
  return parts;
}

TCEVersionInfo::TCEVersionInfo() {
  GetInfo(verinfo::OwnExecutablePath());
}

void TCEVersionInfo::GetInfo(const std::string& fileName) {
  verinfo::VersionSource source;
  const bool loaded = source.Load(fileName);
  const auto translation = loaded ? source.Translation() : std::nullopt;
  std::string prefix;
  if (translation) {
    // Eight hex digits and the closing zero: language 0x0415 with code page 1250 gives 041504e2.
    char table[9];
    std::snprintf(table, sizeof table, "%.4x%.4x", unsigned{translation->language},
                  unsigned{translation->codePage});
    prefix = std::string("\\StringFileInfo\\") + table + "\\";
  }
  for (const auto& k : kStringKeys) {
    const auto value = translation ? source.String(prefix + k.key) : std::nullopt;
    this->*k.property = value.value_or(std::string(kInfoNotAvailable));
  }
  // Must follow the loop, which sets FileVersion.
  FileVersionParts parts = SplitFileVersion(FileVersion);
  MajorVersion = std::move(parts.MajorVersion);
  MinorVersion = std::move(parts.MinorVersion);
  Release = std::move(parts.Release);
  Build = std::move(parts.Build);
}
