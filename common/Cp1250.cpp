/*
 * Converts between code page 1250 bytes, UTF-16 and UTF-8 around one table of the characters for
 * bytes 80-FF; ASCII keeps its value. Decoding indexes that table directly, while encoding
 * searches a copy sorted by character when the program is built. UTF-8 input is widened to UTF-16
 * first and then takes the same encoding path.
 */
#include "common/Cp1250.h"
#include "common/Cp1250Table.h"
#include "common/Utf8Step.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

namespace {

using Entry = std::pair<char16_t, char>;

// The same table by character, for a binary search.
constexpr std::array<Entry, 128> MakeByCharacter() {
  std::array<Entry, 128> entries{};
  for (std::size_t i = 0; i < entries.size(); ++i)
    entries[i] = {kCp1250HighHalf[i], static_cast<char>(0x80 + i)};
  // Pairs compare by character first, the order the binary search in ByteOf depends on.
  std::sort(entries.begin(), entries.end());
  return entries;
}

constexpr std::array<Entry, 128> kByCharacter = MakeByCharacter();

char ByteOf(char16_t c) {
  if (c < 0x80) return static_cast<char>(c);
  // The comparison looks at characters alone, so the zero byte in the probe has no effect. The
  // search stops at the first entry not below c, which may be a larger character or the end, hence
  // the check that follows.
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
    // Steps over the trail while c still holds the lead, so D83D DE00 gives one "?". A lone
    // surrogate also gives one.
    if (IsLeadSurrogate(c) && i + 1 < text.size() && IsTrailSurrogate(text[i + 1])) ++i;
    out.push_back(IsLeadSurrogate(c) || IsTrailSurrogate(c) ? '?' : ByteOf(c));
  }
  return out;
}

void Utf16FromCp1250(std::string_view bytes, char16_t* out) {
  for (const char byte : bytes) {
    const auto b = static_cast<uint8_t>(byte);
    *out++ = b < 0x80 ? char16_t{b} : kCp1250HighHalf[b - 0x80];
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
    const char16_t c = b < 0x80 ? char16_t{b} : kCp1250HighHalf[b - 0x80];
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      // Two bytes: B9 is U+0105, written C4 85.
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      // Three bytes: 80 is U+20AC, written E2 82 AC.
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
    // Next moves i forward itself, so the loop header has no step.
    const char32_t c = utf8::Next(text, i);
    // Beyond the basic plane code page 1250 has nothing: one "?" as for a surrogate pair.
    wide.push_back(c == utf8::kMalformed || c > 0xFFFF ? u'?' : static_cast<char16_t>(c));
  }
  return Cp1250FromUtf16(wide);
}
