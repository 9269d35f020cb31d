#include "monitor/HexDump.h"

#include <array>
#include <cstring>

#include "common/HexDigits.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

constexpr std::size_t kBytesPerLine = 16;
constexpr std::size_t kTextColumn = 3 * kBytesPerLine + 3;
constexpr std::size_t kLineLength = kTextColumn + kBytesPerLine;
static_assert(kLineLength == 67);

// The terminal font draws 127 as a box, so control bytes stay visible without breaking the line.
constexpr char kControlMark = 127;

// Each cell as " XY" plus a spare byte, so a cell is one four-byte copy that the next overwrites.
constexpr std::array<char, 1024> MakeCells() {
  std::array<char, 1024> cells{};
  for (int b = 0; b < 256; ++b) {
    cells[4 * b] = ' ';
    const std::array<char, 2> digits = HexPairOf(uint8_t(b));
    cells[4 * b + 1] = digits[0];
    cells[4 * b + 2] = digits[1];
    cells[4 * b + 3] = ' ';
  }
  return cells;
}

constexpr std::array<char, 256> MakeShown() {
  std::array<char, 256> shown{};
  for (int b = 0; b < 256; ++b) {
    shown[b] = (b < 32 || b == 127) ? kControlMark : static_cast<char>(b);
  }
  return shown;
}

constexpr std::array<char, 1024> kCells = MakeCells();
constexpr std::array<char, 256> kShown = MakeShown();

// The text column of a whole group.
void ShowSixteen(const unsigned char* bytes, char* out) {
#ifdef __SSE2__
  const __m128i group = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
  // Signed compares: 0 to 31 are the only bytes both above -1 and below 32.
  const __m128i control = _mm_or_si128(_mm_and_si128(_mm_cmpgt_epi8(group, _mm_set1_epi8(-1)),
                                                     _mm_cmplt_epi8(group, _mm_set1_epi8(32))),
                                       _mm_cmpeq_epi8(group, _mm_set1_epi8(kControlMark)));
  const __m128i shown = _mm_or_si128(_mm_and_si128(control, _mm_set1_epi8(kControlMark)),
                                     _mm_andnot_si128(control, group));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), shown);
#else
  for (std::size_t k = 0; k < kBytesPerLine; ++k) out[k] = kShown[bytes[k]];
#endif
}

}  // namespace

void HexDump(std::string_view data, LineList& lines) {
  // One spare byte for the last cell's four-byte copy.
  char line[kLineLength + 1];
  const auto* bytes = reinterpret_cast<const unsigned char*>(data.data());
  std::size_t left = data.size();
  while (left >= kBytesPerLine) {
    // Whole groups are nearly all of a long dump; unrolled, this loop is straight copies.
#pragma GCC unroll 16
    for (std::size_t k = 0; k < kBytesPerLine; ++k) {
      std::memcpy(line + 3 * k, &kCells[4 * bytes[k]], 4);
    }
    std::memcpy(line + 3 * kBytesPerLine, " : ", 3);
    ShowSixteen(bytes, line + kTextColumn);
    lines.Add(std::string_view(line, kLineLength));
    bytes += kBytesPerLine;
    left -= kBytesPerLine;
  }
  if (left > 0) {
    std::memset(line, ' ', kLineLength);
    for (std::size_t k = 0; k < left; ++k) {
      std::memcpy(line + 3 * k, &kCells[4 * bytes[k]], 3);
      line[kTextColumn + k] = kShown[bytes[k]];
    }
    std::memcpy(line + 3 * kBytesPerLine, " : ", 3);
    lines.Add(std::string_view(line, kLineLength));
  }
}
