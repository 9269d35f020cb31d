// The one reader of integer text: what a user types into a field and what a settings store holds.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

struct IntegerRange {
  int64_t min;
  int64_t max;
  // Hexadecimal digits stand for a bit pattern as wide as the range ("$FFFFFFFF" is -1 in a
  // signed 32-bit range) rather than for a magnitude.
  bool hexIsPattern = false;
};

// The range of an integer type, hexadecimal digits read as a magnitude.
template <class T>
constexpr IntegerRange RangeOf() {
  return {int64_t(std::numeric_limits<T>::min()), int64_t(std::numeric_limits<T>::max())};
}

// A signed 32-bit integer whose hexadecimal form is its 32-bit pattern.
inline constexpr IntegerRange kInt32Pattern = {std::numeric_limits<int32_t>::min(),
                                               std::numeric_limits<int32_t>::max(), true};

// Leading spaces, an optional sign, then decimal digits or "$"/"0x"/"0X" and hexadecimal digits;
// nothing may follow. Empty when the text is not such an integer or its value is out of range.
std::optional<int64_t> ReadInteger(std::string_view text, IntegerRange range);
