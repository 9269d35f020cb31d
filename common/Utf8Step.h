// One step through UTF-8 text, shared by the run-time conversion and the code page literal made
// when the program is built.
#pragma once

#include <cstddef>
#include <string_view>

namespace utf8 {

inline constexpr char32_t kMalformed = 0xFFFFFFFF;

// The character at text[i], i moved past it; a malformed or cut sequence is kMalformed with i
// moved one byte on.
constexpr char32_t Next(std::string_view text, std::size_t& i) {
  const auto lead = static_cast<unsigned char>(text[i]);
  const int more = lead < 0x80 ? 0 : lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
  bool whole = more >= 0 && i + std::size_t(more) < text.size();
  for (int k = 1; whole && k <= more; ++k)
    whole = (static_cast<unsigned char>(text[i + std::size_t(k)]) & 0xC0) == 0x80;
  if (!whole) {
    ++i;
    return kMalformed;
  }
  char32_t c = more == 0 ? lead : lead & (0x3F >> more);
  for (int k = 1; k <= more; ++k)
    c = (c << 6) | (static_cast<unsigned char>(text[i + std::size_t(k)]) & 0x3F);
  i += std::size_t(more) + 1;
  return c;
}

}  // namespace utf8
