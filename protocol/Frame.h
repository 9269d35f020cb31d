// Frame text and wire bytes: the pieces of a display frame, the "$xy" escapes, the attribute byte.
#pragma once

#include <string>
#include <string_view>

namespace protocol {

// "$" and two hexadecimal digits become one byte; everything else is copied as it stands.
std::string DecodeEscapes(std::string_view frameText);

// Characters as bits, "0" is 0 and any other 1; the low eight bits as two upper-case hex digits.
// An empty text gives an empty text.
std::string BinToHexByte(std::string_view bits);

// What the main window's fields hold when a frame is assembled, as 8-bit text.
struct FrameFields {
  bool startOn = true;
  std::string start = "02";
  bool addressOn = true;
  std::string address = "00";
  bool dotOn = true;
  std::string dot = "00";
  bool attributeOn = true;
  std::string attribute = "00000000";
  std::string data = "1234";
  bool endOn = true;
  bool crlf = false;
  std::string end = "03";
};

// The enabled header pieces, the data and the ending joined into frame text (escapes kept).
std::string FrameText(const FrameFields& fields);

}  // namespace protocol
