#include "protocol/Frame.h"

#include "common/HexDigits.h"

std::string DecodeEscapes(std::string_view frameText) {
  std::string out;
  out.reserve(frameText.size());
  const size_t n = frameText.size();
  size_t i = 0;
  while (i < n) {
    // Tested in this order so that nothing past the end is looked at.
    if (frameText[i] == '$' && i + 2 < n && HexDigitValue(frameText[i + 1]) >= 0 &&
        HexDigitValue(frameText[i + 2]) >= 0) {
      out.push_back(static_cast<char>(HexDigitValue(frameText[i + 1]) * 16 +
                                      HexDigitValue(frameText[i + 2])));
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
  for (char c : bits) v = ((v << 1) | (c == '0' ? 0u : 1u)) & 0xFFu;
  return {kHexDigits[v >> 4], kHexDigits[v & 0xF]};
}

std::string FrameText(const FrameFields& fields) {
  std::string text;
  if (fields.startOn) text += "$" + fields.start;
  if (fields.addressOn) text += fields.address;
  if (fields.dotOn) text += fields.dot;
  if (fields.attributeOn) text += BinToHexByte(fields.attribute);
  text += fields.data;
  if (fields.endOn) text += fields.crlf ? "$0d$0a" : "$" + fields.end;
  return text;
}
