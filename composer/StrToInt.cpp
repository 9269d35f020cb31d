#include "composer/StrToInt.h"

#include "composer/HexDigits.h"

namespace {

[[noreturn]] void Fail(std::string_view text) {
  throw EConvertError("'" + std::string(text) + "' is not a valid integer value");
}

}  // namespace

int32_t StrToInt(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  if (i < text.size() && text[i] == '$') {
    ++i;
  } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    i += 2;
  } else {
    // Decimal: the magnitude may reach 2^31 only for a negative number.
    const uint64_t limit = negative ? uint64_t{1} << 31 : (uint64_t{1} << 31) - 1;
    if (i == text.size()) Fail(text);
    uint64_t value = 0;
    for (; i < text.size(); ++i) {
      if (text[i] < '0' || text[i] > '9') Fail(text);
      value = value * 10 + static_cast<uint64_t>(text[i] - '0');
      if (value > limit) Fail(text);
    }
    return static_cast<int32_t>(negative ? uint32_t{0} - static_cast<uint32_t>(value)
                                         : static_cast<uint32_t>(value));
  }
  if (i == text.size()) Fail(text);
  // Hexadecimal: any number of digits while the value fits 32 bits (leading zeros do not count).
  uint32_t value = 0;
  for (; i < text.size(); ++i) {
    const int digit = HexDigitValue(text[i]);
    if (digit < 0 || (value & 0xF0000000u) != 0) Fail(text);
    value = (value << 4) | static_cast<uint32_t>(digit);
  }
  return static_cast<int32_t>(negative ? uint32_t{0} - value : value);
}

int32_t HexFieldToInt(std::string_view text) {
  return StrToInt("$" + std::string(text));
}
