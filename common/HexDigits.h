// Hexadecimal digits, the one table both ways.
#pragma once

inline constexpr char kHexDigits[] = "0123456789ABCDEF";

// 0 to 15 for "0"-"9", "A"-"F", "a"-"f"; -1 for any other character.
constexpr int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}
