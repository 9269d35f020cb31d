// Code page 1250 text written in the source as UTF-8: "urządzenie"_cp1250 is the code page's
// bytes, made when the program is built, and a character the code page lacks stops the build.
#pragma once

#include <array>
#include <cstddef>

#include "common/Cp1250Table.h"
#include "common/Utf8Step.h"

namespace cp1250_literal {

template <std::size_t N>
struct Utf8 {
  char text[N];
  consteval Utf8(const char (&s)[N]) {
    for (std::size_t i = 0; i < N; ++i) text[i] = s[i];
  }
  // Characters before the closing zero.
  consteval std::size_t Characters() const {
    std::size_t count = 0;
    for (std::size_t i = 0; i + 1 < N; ++i)
      if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) ++count;
    return count;
  }
};

consteval char Byte(char32_t c) {
  if (c < 0x80) return static_cast<char>(c);
  for (std::size_t i = 0; i < kCp1250HighHalf.size(); ++i)
    if (kCp1250HighHalf[i] == c) return static_cast<char>(0x80 + i);
  throw "a character code page 1250 lacks";
}

template <Utf8 s>
consteval std::array<char, s.Characters() + 1> Converted() {
  std::array<char, s.Characters() + 1> out{};
  std::size_t o = 0;
  const std::string_view text(s.text, sizeof s.text - 1);
  for (std::size_t i = 0; i < text.size();) {
    const char32_t c = utf8::Next(text, i);
    if (c == utf8::kMalformed) throw "malformed UTF-8";
    out[o++] = Byte(c);
  }
  return out;
}

template <Utf8 s>
inline constexpr std::array<char, s.Characters() + 1> kBytes = Converted<s>();

}  // namespace cp1250_literal

template <cp1250_literal::Utf8 s>
constexpr const char* operator""_cp1250() {
  return cp1250_literal::kBytes<s>.data();
}
