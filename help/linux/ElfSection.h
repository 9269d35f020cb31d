// Reading one named section out of an ELF file (32- or 64-bit, either byte order).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace verinfo {

// The first `maxBytes` bytes at most of the section called `name`, or nothing when the file
// cannot be read, is no ELF file, has no such section or the section lies outside the file.
std::optional<std::vector<uint8_t>> ReadElfSection(const std::string& fileName,
                                                   std::string_view name, std::size_t maxBytes);

}  // namespace verinfo
