#include "common/Cp1250.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

namespace {

// The characters of bytes 80-FF; 00-7F are ASCII.
constexpr std::array<char16_t, 128> kHighHalf = {
    0x20AC, 0x0081, 0x201A, 0x0083, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x0088, 0x2030, 0x0160, 0x2039, 0x015A, 0x0164, 0x017D, 0x0179,  // 88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x0098, 0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A,  // 98
    0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6, 0x00A7,  // A0
    0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B,  // A8
    0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7,  // B0
    0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C,  // B8
    0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7,  // C0
    0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E,  // C8
    0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7,  // D0
    0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF,  // D8
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7,  // E0
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F,  // E8
    0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7,  // F0
    0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,  // F8
};

using Entry = std::pair<char16_t, char>;

// The same table by character, for a binary search.
constexpr std::array<Entry, 128> MakeByCharacter() {
  std::array<Entry, 128> entries{};
  for (std::size_t i = 0; i < entries.size(); ++i)
    entries[i] = {kHighHalf[i], static_cast<char>(0x80 + i)};
  std::sort(entries.begin(), entries.end());
  return entries;
}

constexpr std::array<Entry, 128> kByCharacter = MakeByCharacter();

char ByteOf(char16_t c) {
  if (c < 0x80) return static_cast<char>(c);
  const auto at =
      std::lower_bound(kByCharacter.begin(), kByCharacter.end(), Entry{c, '\0'},
                       [](const Entry& a, const Entry& b) { return a.first < b.first; });
  return at != kByCharacter.end() && at->first == c ? at->second : '?';
}

bool IsLeadSurrogate(char16_t c) {
  return c >= 0xD800 && c < 0xDC00;
}

bool IsTrailSurrogate(char16_t c) {
  return c >= 0xDC00 && c < 0xE000;
}

}  // namespace

std::string Cp1250FromUtf16(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (IsLeadSurrogate(c) && i + 1 < text.size() && IsTrailSurrogate(text[i + 1])) ++i;
    out.push_back(IsLeadSurrogate(c) || IsTrailSurrogate(c) ? '?' : ByteOf(c));
  }
  return out;
}

void Utf16FromCp1250(std::string_view bytes, char16_t* out) {
  for (const char byte : bytes) {
    const auto b = static_cast<uint8_t>(byte);
    *out++ = b < 0x80 ? char16_t{b} : kHighHalf[b - 0x80];
  }
}

std::u16string Utf16FromCp1250(std::string_view bytes) {
  std::u16string out(bytes.size(), u'\0');
  Utf16FromCp1250(bytes, out.data());
  return out;
}

void AppendUtf8FromCp1250(std::string_view bytes, std::string& out) {
  // Runs of ASCII, most of a dump line, go over whole.
  while (!bytes.empty()) {
    const auto high = std::find_if(bytes.begin(), bytes.end(),
                                   [](char c) { return static_cast<uint8_t>(c) >= 0x80; });
    const std::size_t ascii = std::size_t(high - bytes.begin());
    out.append(bytes.data(), ascii);
    bytes.remove_prefix(ascii);
    if (bytes.empty()) break;
    const auto b = static_cast<uint8_t>(bytes.front());
    bytes.remove_prefix(1);
    const char16_t c = b < 0x80 ? char16_t{b} : kHighHalf[b - 0x80];
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xE0 | (c >> 12)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
}

std::string Cp1250FromUtf8(std::string_view text) {
  std::u16string wide;
  wide.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const auto b = static_cast<uint8_t>(text[i]);
    const int more = b < 0x80 ? 0 : b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : -1;
    bool whole = more >= 0 && i + std::size_t(more) < text.size();
    for (int k = 1; whole && k <= more; ++k)
      whole = (static_cast<uint8_t>(text[i + std::size_t(k)]) & 0xC0) == 0x80;
    if (!whole) {
      wide.push_back(u'?');
      ++i;
      continue;
    }
    char32_t c = more == 0 ? b : b & (0x3F >> more);
    for (int k = 1; k <= more; ++k) c = (c << 6) | (static_cast<uint8_t>(text[i + k]) & 0x3F);
    // Beyond the basic plane code page 1250 has nothing: one "?" as for a surrogate pair.
    wide.push_back(c > 0xFFFF ? u'?' : static_cast<char16_t>(c));
    i += std::size_t(more) + 1;
  }
  return Cp1250FromUtf16(wide);
}
