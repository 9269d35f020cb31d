// What an eight-digit seven-segment display shows for a frame it took: pure rules, no drawing.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "protocol/FrameReader.h"

namespace display {

inline constexpr int kDigits = 8;

// Segment bits: a (top) is bit 0, then b, c, d, e, f clockwise, g (middle) bit 6.
enum Segment : uint8_t {
  kSegA = 1 << 0,
  kSegB = 1 << 1,
  kSegC = 1 << 2,
  kSegD = 1 << 3,
  kSegE = 1 << 4,
  kSegF = 1 << 5,
  kSegG = 1 << 6,
};

// A character a digit can draw: its segments and the form the table has ("a" is drawn as "A").
struct Glyph {
  uint8_t segments = 0;
  char form = ' ';
};
// Empty for a character a seven-segment digit cannot draw.
std::optional<Glyph> GlyphFor(char c);

// How the digits are lit: brightness in percent (100, 75, 50, 25), blinking, dark.
struct Look {
  int brightness = 100;
  bool blinking = false;
  bool dark = false;
};
// From attribute bits 2-1 (brightness), bit 0 (blinking) and bit 6 (dark).
Look LookFor(std::optional<uint8_t> attribute);

struct Face {
  std::array<uint8_t, kDigits> segments{};        // left to right
  std::array<bool, kDigits> dotAfter{};           // the dot right of each digit
  bool dotBefore = false;                         // the dot left of the first digit
  std::string shown = std::string(kDigits, ' ');  // each digit as drawn, a space when blank
  Look look;
  std::vector<std::string> notes;  // what the display could not show as sent (UTF-8)
};

// The face for a frame taken: data right-aligned, its last eight characters when longer.
Face FaceFor(const protocol::ReadFrame& frame);

}  // namespace display
