#include "HexDump.h"

#include <array>
#include <cstring>

namespace {

constexpr std::size_t kBytesPerLine = 16;
constexpr std::size_t kTextColumn = 3 * kBytesPerLine + 3;
constexpr std::size_t kLineLength = kTextColumn + kBytesPerLine;
static_assert(kLineLength == 67);

// The terminal font draws 127 as a box, so control bytes stay visible without breaking the line.
constexpr char kControlMark = 127;

constexpr std::array<char, 512> MakeHexPairs() {
  constexpr char kDigits[] = "0123456789ABCDEF";
  std::array<char, 512> pairs{};
  for (int b = 0; b < 256; ++b) {
    pairs[2 * b] = kDigits[b >> 4];
    pairs[2 * b + 1] = kDigits[b & 15];
  }
  return pairs;
}

constexpr std::array<char, 256> MakeShown() {
  std::array<char, 256> shown{};
  for (int b = 0; b < 256; ++b) {
    shown[b] = (b < 32 || b == 127) ? kControlMark : static_cast<char>(b);
  }
  return shown;
}

constexpr std::array<char, 512> kHexPairs = MakeHexPairs();
constexpr std::array<char, 256> kShown = MakeShown();

}  // namespace

void HexDump(std::string_view data, LineList& lines) {
  char line[kLineLength];
  std::memcpy(line + 3 * kBytesPerLine, " : ", 3);
  const auto* bytes = reinterpret_cast<const unsigned char*>(data.data());
  std::size_t left = data.size();
  while (left > 0) {
    const std::size_t n = left < kBytesPerLine ? left : kBytesPerLine;
    for (std::size_t k = 0; k < n; ++k) {
      line[3 * k] = ' ';
      std::memcpy(line + 3 * k + 1, &kHexPairs[2 * bytes[k]], 2);
      line[kTextColumn + k] = kShown[bytes[k]];
    }
    if (n < kBytesPerLine) {
      std::memset(line + 3 * n, ' ', 3 * (kBytesPerLine - n));
      std::memset(line + kTextColumn + n, ' ', kBytesPerLine - n);
    }
    lines.Add(std::string_view(line, kLineLength));
    bytes += n;
    left -= n;
  }
}
