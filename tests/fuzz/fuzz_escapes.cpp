// DecodeEscapes on arbitrary frame text.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "protocol/Frame.h"

using protocol::DecodeEscapes;

namespace {

bool IsHex(unsigned char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A heap block of exactly the input's size, so ASan sees any read past the text's end.
  auto copy = std::make_unique<char[]>(size);
  std::copy(data, data + size, copy.get());
  const std::string_view text(copy.get(), size);

  const std::string out = DecodeEscapes(text);
  FUZZ_CHECK(out.size() <= text.size());

  // Walk the text again and account for every output byte: an escape makes one byte of its two
  // digits, every other character stands for itself.
  std::size_t i = 0, o = 0, escapes = 0;
  while (i < text.size()) {
    FUZZ_CHECK(o < out.size());
    if (text[i] == '$' && text.size() - i >= 3 && IsHex(text[i + 1]) && IsHex(text[i + 2])) {
      const std::string digits(text.substr(i + 1, 2));
      FUZZ_CHECK(static_cast<unsigned char>(out[o]) == std::stoul(digits, nullptr, 16));
      i += 3;
      ++escapes;
    } else {
      FUZZ_CHECK(out[o] == text[i]);
      ++i;
    }
    ++o;
  }
  FUZZ_CHECK(o == out.size());
  FUZZ_CHECK(out.size() == text.size() - 2 * escapes);
  // A non-empty frame text always gives at least one wire byte.
  FUZZ_CHECK(text.empty() == out.empty());
  return 0;
}
