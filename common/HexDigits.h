// Hexadecimal digits, the one table both ways, and a byte written as two of them.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

inline constexpr char kHexDigits[] = "0123456789ABCDEF";

// 0 to 15 for "0"-"9", "A"-"F", "a"-"f"; -1 for any other character.
constexpr int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// A byte as two upper-case digits.
constexpr std::array<char, 2> HexPairOf(uint8_t byte) {
  return {kHexDigits[byte >> 4], kHexDigits[byte & 0xF]};
}

inline std::string HexByteText(uint8_t byte) {
  const std::array<char, 2> pair = HexPairOf(byte);
  return {pair[0], pair[1]};
}

// Exactly two digits, either case, as a byte; empty for any other text.
constexpr std::optional<uint8_t> HexByteValue(std::string_view text) {
  if (text.size() != 2) return std::nullopt;
  const int high = HexDigitValue(text[0]), low = HexDigitValue(text[1]);
  if (high < 0 || low < 0) return std::nullopt;
  return uint8_t(high * 16 + low);
}
