/*
 * Works out, without keeping any state, what the digits show for one frame. FaceFor places the
 * data characters through the glyph table, then adds the dots and the look from their own bytes. A
 * character that cannot be drawn, or data that is too long, does not fail the frame but leaves a
 * note in the face.
 */
#include "display/Face.h"

#include "common/HexDigits.h"

namespace display {

namespace {

struct GlyphRow {
  char c;
  uint8_t segments;
};

constexpr uint8_t A = kSegA, B = kSegB, C = kSegC, D = kSegD, E = kSegE, F = kSegF, G = kSegG;

// One form per character; a letter missing in one case is drawn in the other.
constexpr GlyphRow kGlyphs[] = {
    {'0', A | B | C | D | E | F},
    {'1', B | C},
    {'2', A | B | D | E | G},
    {'3', A | B | C | D | G},
    {'4', B | C | F | G},
    {'5', A | C | D | F | G},
    {'6', A | C | D | E | F | G},
    {'7', A | B | C},
    {'8', A | B | C | D | E | F | G},
    {'9', A | B | C | D | F | G},
    {' ', 0},
    {'-', G},
    {'_', D},
    {'=', D | G},
    {'A', A | B | C | E | F | G},
    {'b', C | D | E | F | G},
    {'C', A | D | E | F},
    {'c', D | E | G},
    {'d', B | C | D | E | G},
    {'E', A | D | E | F | G},
    {'F', A | E | F | G},
    {'G', A | C | D | E | F},
    {'H', B | C | E | F | G},
    {'h', C | E | F | G},
    {'I', E | F},
    {'J', B | C | D | E},
    {'L', D | E | F},
    {'n', C | E | G},
    {'o', C | D | E | G},
    {'P', A | B | E | F | G},
    {'q', A | B | C | F | G},
    {'r', E | G},
    {'S', A | C | D | F | G},
    {'t', D | E | F | G},
    {'U', B | C | D | E | F},
    {'u', C | D | E},
    {'y', B | C | D | F | G},
};

std::optional<Glyph> Exact(char c) {
  for (const GlyphRow& row : kGlyphs)
    if (row.c == c) return Glyph{row.segments, row.c};
  return std::nullopt;
}

// Swaps ASCII letters only; other characters come back unchanged, so their second lookup fails
// like the first.
char OtherCase(char c) {
  if (c >= 'a' && c <= 'z') return static_cast<char>(c - 'a' + 'A');
  if (c >= 'A' && c <= 'Z') return static_cast<char>(c - 'A' + 'a');
  return c;
}

// A character for a note: as it stands when printable ASCII, else its code.
std::string Quoted(char c) {
  // Bytes from 80h up are given by code, because a lone code page byte would not be valid UTF-8 in
  // a note.
  const auto u = static_cast<unsigned char>(c);
  if (u >= 0x20 && u < 0x7F) return std::string("\"") + c + "\"";
  return "o kodzie " + HexByteText(u) + "h";
}

}  // namespace

// The exact case goes first, so "C" and "c" keep their separate shapes; "a" falls back to "A", and
// "K", absent in both cases, gives nothing.
std::optional<Glyph> GlyphFor(char c) {
  if (auto glyph = Exact(c)) return glyph;
  return Exact(OtherCase(c));
}

// Without an attribute byte the digits are steady at full brightness. For 05h, bits 2-1 hold 2, so
// brightness is 100 - 50 = 50, and bit 0 makes it blink.
Look LookFor(std::optional<uint8_t> attribute) {
  Look look;
  if (!attribute) return look;
  look.brightness = 100 - 25 * ((*attribute >> 1) & 3);
  look.blinking = (*attribute & 0x01) != 0;
  look.dark = (*attribute & 0x40) != 0;
  return look;
}

Face FaceFor(const protocol::ReadFrame& frame) {
  Face face;
  std::string text = frame.data;
  if (text.size() > kDigits) {
    face.notes.push_back("dane dłuższe niż " + std::to_string(kDigits) + " znaków (" +
                         std::to_string(text.size()) + "): widać ostatnie " +
                         std::to_string(kDigits));
    text.erase(0, text.size() - kDigits);
  }
  // Two characters start at index 6 and fill the last two digits.
  const std::size_t first = kDigits - text.size();
  for (std::size_t i = 0; i < text.size(); ++i) {
    const std::optional<Glyph> glyph = GlyphFor(text[i]);
    if (!glyph) {
      face.notes.push_back("znak " + Quoted(text[i]) + " nie do wyświetlenia: cyfra " +
                           std::to_string(first + i + 1) + " pusta");
      // The blank keeps its place, so the characters after it do not shift.
      continue;
    }
    face.segments[first + i] = glyph->segments;
    face.shown[first + i] = glyph->form;
  }
  // Must be tested before the bits, which would otherwise light four separate dots.
  if (frame.dots == 0xF0) {
    face.dotBefore = true;
  } else if (frame.dots) {
    // Bit 0 is the dot after the rightmost digit: 04h has k = 2 and lights dotAfter[5].
    for (int k = 0; k < kDigits; ++k)
      if (*frame.dots & (1u << k)) face.dotAfter[kDigits - 1 - k] = true;
  }
  face.look = LookFor(frame.attribute);
  return face;
}

}  // namespace display
