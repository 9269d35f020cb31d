// The text-to-integer conversion: a value that agrees with an independent reading of the text,
// or the conversion error with its exact message.
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "composer/StrToInt.h"

namespace {

// Spaces, a sign, then decimal digits fitting 32 signed bits, or "$"/"0x"/"0X" and hex digits
// fitting 32 bits (leading zeros do not count); nothing may follow.
std::optional<int32_t> Reference(std::string_view t) {
  t.remove_prefix(std::min(t.find_first_not_of(' '), t.size()));
  bool negative = false;
  if (!t.empty() && (t[0] == '-' || t[0] == '+')) {
    negative = t[0] == '-';
    t.remove_prefix(1);
  }
  int base = 10;
  if (t.starts_with('$')) {
    base = 16;
    t.remove_prefix(1);
  } else if (t.starts_with("0x") || t.starts_with("0X")) {
    base = 16;
    t.remove_prefix(2);
  }
  if (t.empty()) return std::nullopt;
  const std::string_view digits = base == 16 ? "0123456789abcdefABCDEF" : "0123456789";
  if (t.find_first_not_of(digits) != std::string_view::npos) return std::nullopt;
  t.remove_prefix(std::min(t.find_first_not_of('0'), t.size() - 1));
  if (t.size() > (base == 16 ? 8u : 10u)) return std::nullopt;
  uint64_t magnitude = 0;
  std::from_chars(t.data(), t.data() + t.size(), magnitude, base);
  if (base == 10) {
    if (magnitude > (negative ? 2147483648u : 2147483647u)) return std::nullopt;
    return static_cast<int32_t>(negative ? -static_cast<int64_t>(magnitude)
                                         : static_cast<int64_t>(magnitude));
  }
  const auto pattern = static_cast<uint32_t>(magnitude);
  return static_cast<int32_t>(negative ? 0u - pattern : pattern);
}

void Check(std::string_view text, int32_t (*convert)(std::string_view), std::string_view mark) {
  const std::optional<int32_t> expected = Reference(std::string(mark) + std::string(text));
  try {
    const int32_t value = convert(text);
    FUZZ_CHECK(expected && *expected == value);
    // What it gave reads back the same, written in decimal and as a hex pattern.
    FUZZ_CHECK(StrToInt(std::to_string(value)) == value);
    char hex[16];
    const auto end = std::to_chars(hex, hex + sizeof hex, static_cast<uint32_t>(value), 16).ptr;
    FUZZ_CHECK(HexFieldToInt(std::string_view(hex, end - hex)) == value);
  } catch (const EConvertError& e) {
    FUZZ_CHECK(!expected);
    FUZZ_CHECK(MessageIs(
        e, "'" + std::string(mark) + std::string(text) + "' is not a valid integer value"));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto copy = std::make_unique<char[]>(size);
  std::copy(data, data + size, copy.get());
  const std::string_view text(copy.get(), size);
  Check(text, StrToInt, "");
  Check(text, HexFieldToInt, "$");
  return 0;
}
