/*
 * Builds a frame's text from its enabled fields, and turns such text into bytes, "$" and two hex
 * digits standing for one byte.
 */
#include "protocol/Frame.h"

#include "common/HexDigits.h"

namespace protocol {

std::string DecodeEscapes(std::string_view frameText) {
  std::string out;
  out.reserve(frameText.size());
  const size_t n = frameText.size();
  size_t i = 0;
  while (i < n) {
    // A "$" with fewer than two characters after it stays as it is.
    const std::optional<uint8_t> escaped =
        frameText[i] == '$' ? HexByteValue(frameText.substr(i + 1, 2)) : std::nullopt;
    if (escaped) {
      // The decoded byte is not scanned again, so "$2441" gives the three characters "$41".
      out.push_back(static_cast<char>(*escaped));
      i += 3;
    } else {
      out.push_back(frameText[i]);
      ++i;
    }
  }
  return out;
}

std::string BinToHexByte(std::string_view bits) {
  if (bits.empty()) return {};
  unsigned v = 0;
  // Any character but '0' counts as 1, and only the last eight bits stay: "100000001" gives 0x01.
  for (char c : bits) v = ((v << 1) | (c == '0' ? 0u : 1u)) & 0xFFu;
  return HexByteText(uint8_t(v));
}

std::string FrameText(const FrameFields& fields) {
  std::string text;
  if (fields.startOn) text += "$" + fields.start;
  if (fields.addressOn) text += fields.address;
  if (fields.dotOn) text += fields.dot;
  if (fields.attributeOn) text += BinToHexByte(fields.attribute);
  text += fields.data;
  // With endOn set, crlf takes the place of the end field.
  if (fields.endOn) text += fields.crlf ? "$0d$0a" : "$" + fields.end;
  return text;
}

}  // namespace protocol
