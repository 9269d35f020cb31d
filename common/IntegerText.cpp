#include "common/IntegerText.h"

#include "common/HexDigits.h"

namespace {

int DigitValue(char c, int base) {
  if (base == 16) return HexDigitValue(c);
  return c >= '0' && c <= '9' ? c - '0' : -1;
}

}  // namespace

std::optional<int64_t> ReadInteger(std::string_view text, IntegerRange range) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int base = 10;
  if (i < text.size() && text[i] == '$') {
    base = 16;
    ++i;
  } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  if (i == text.size()) return std::nullopt;

  // The magnitude, given up as soon as no range of 64 bits could hold it.
  constexpr uint64_t kLimit = uint64_t{1} << 63;
  uint64_t magnitude = 0;
  for (; i < text.size(); ++i) {
    const int digit = DigitValue(text[i], base);
    if (digit < 0) return std::nullopt;
    if (magnitude > (kLimit - uint64_t(digit)) / uint64_t(base)) return std::nullopt;
    magnitude = magnitude * uint64_t(base) + uint64_t(digit);
  }
  if (magnitude == kLimit && !negative) return std::nullopt;
  int64_t value = negative ? int64_t(uint64_t{0} - magnitude) : int64_t(magnitude);

  if (base == 16 && range.hexIsPattern) {
    // A pattern wider than the range is no value of it; a narrower one wraps into it.
    const uint64_t span = uint64_t(range.max) - uint64_t(range.min);
    if (magnitude > span) return std::nullopt;
    if (value > range.max) value -= int64_t(span) + 1;
    if (value < range.min) value += int64_t(span) + 1;
  }
  if (value < range.min || value > range.max) return std::nullopt;
  return value;
}
