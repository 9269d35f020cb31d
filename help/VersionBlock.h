// The Windows version block (VS_VERSIONINFO layout): building one, and looking values up in one
// the way VerQueryValueA does. Standard C++ only; every lookup stays inside the given bytes.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace verinfo {

// The ELF section of an executable that holds its version block on Linux.
inline constexpr std::string_view kSectionName = ".tovik_version";

// A block never exceeds what its 16-bit root length can say.
inline constexpr std::size_t kMaxBlockSize = 0xFFFF;

struct Translation {
  uint16_t language = 0;
  uint16_t codePage = 0;
};

struct BlockContents {
  std::array<uint16_t, 4> fileVersion{};     // major, minor, release, build
  std::array<uint16_t, 4> productVersion{};  // the same for the product
  Translation translation;
  std::vector<std::pair<std::u16string, std::u16string>> strings;  // key, value; in block order
};

// The block with one string table named after the translation ("%.4X%.4X") and a VarFileInfo
// whose Translation holds that one entry. Throws std::length_error when it would not fit.
std::vector<uint8_t> BuildVersionBlock(const BlockContents& contents);

// The value of the node named by a path such as "\StringFileInfo\041504e2\CompanyName";
// components are matched without regard to letter case, "\" alone names the fixed file info.
std::optional<std::span<const uint8_t>> QueryVersionValue(std::span<const uint8_t> block,
                                                          std::string_view path);

// A text value up to its terminating zero, in code page 1250 ("?" for what it lacks).
std::optional<std::string> QueryVersionString(std::span<const uint8_t> block,
                                              std::string_view path);

// The first entry of "\VarFileInfo\Translation".
std::optional<Translation> QueryTranslation(std::span<const uint8_t> block);

}  // namespace verinfo
