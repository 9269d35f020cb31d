/*
 * Produces the frames of a test pattern in two stages. Frames lists what each step shows, as plain
 * field texts; PatternFrames then puts these into a copy of the composer's fields and builds the
 * bytes of each. Only address, dot, attribute and data are replaced, so markers and the other
 * choices come through from the caller's framing.
 */
#include "composer/Patterns.h"

#include "common/HexDigits.h"
#include "composer/Fields.h"

namespace {

constexpr char kSteady[] = "00000000";

// What one step shows. A step that names only its label and data gets dot "00" and the steady
// attribute.
struct Shown {
  std::string step, data, dot = "00", attribute = kSteady;
};

std::vector<Shown> Frames(Pattern pattern, int digits, uint8_t address) {
  const std::size_t n = std::size_t(digits);
  const std::string blank(n, ' '), eights(n, '8');
  std::vector<Shown> frames;
  switch (pattern) {
    case Pattern::kAllLit:
      frames.push_back({"wszystko", eights, "FF"});
      break;
    case Pattern::kEachDigit:
      // One frame per position, each with a single 8: for 8 digits, "cyfra 1" to "cyfra 8".
      for (std::size_t p = 0; p < n; ++p) {
        std::string data = blank;
        data[p] = '8';
        frames.push_back({"cyfra " + std::to_string(p + 1), data});
      }
      break;
    case Pattern::kEachDot:
      // The list's first item, no dot, is left out.
      for (std::size_t i = 1; i < DotCodes.size(); ++i)
        frames.push_back({std::string("kropka ") + DotCodes[i], blank, DotCodes[i]});
      break;
    case Pattern::kEachNumeral:
      for (char c = '0'; c <= '9'; ++c)
        frames.push_back({std::string("cyfry ") + c, std::string(n, c)});
      break;
    case Pattern::kAttributes:
      frames.push_back({"miganie", eights, "00", WithAttributeBits(kSteady, kBlinkingChar, "1")});
      frames.push_back(
          {"wygaszenie", eights, "00", WithAttributeBits(kSteady, kBlankingChar, "1")});
      // The two bits land on characters 6 and 7: "10" makes "00000100".
      for (const char* bits : BrightnessCodes)
        frames.push_back({std::string("jasność ") + bits, eights, "00",
                          WithAttributeBits(kSteady, kBrightnessChar, bits)});
      break;
    case Pattern::kBlank:
      frames.push_back({"wygaszony", blank});
      break;
    case Pattern::kIdentify: {
      // The blanks in front guarantee enough characters to cut the last n from. Address 2A on 8
      // digits gives six spaces and "2A"; on one digit only "A" is left.
      const std::string own = blank + HexByteText(address);
      frames.push_back({"adres", own.substr(own.size() - n)});
      break;
    }
  }
  return frames;
}

}  // namespace

std::string PatternName(Pattern pattern) {
  switch (pattern) {
    case Pattern::kAllLit:
      return "wszystko zapalone";
    case Pattern::kEachDigit:
      return "kolejne cyfry";
    case Pattern::kEachDot:
      return "kolejne kropki";
    case Pattern::kEachNumeral:
      return "cyfry 0-9";
    case Pattern::kAttributes:
      return "atrybuty";
    case Pattern::kBlank:
      return "wygaszony";
    case Pattern::kIdentify:
      return "identyfikacja";
  }
  // Only a value outside the enumeration gets here.
  return {};
}

std::vector<PatternFrame> PatternFrames(Pattern pattern, const protocol::FrameFields& framing,
                                        int digits, uint8_t address) {
  std::vector<PatternFrame> out;
  protocol::FrameFields fields = framing;
  fields.address = HexByteText(address);
  // The list is a temporary that lives as long as the loop, so its strings can be moved out.
  for (Shown& shown : Frames(pattern, digits, address)) {
    fields.dot = std::move(shown.dot);
    fields.attribute = std::move(shown.attribute);
    fields.data = std::move(shown.data);
    // The fields hold escaped text, so the frame is put together first and decoded as a whole.
    out.push_back({std::move(shown.step), protocol::DecodeEscapes(protocol::FrameText(fields))});
  }
  return out;
}
