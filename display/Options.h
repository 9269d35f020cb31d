// The display's command line, read before anything else is made.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "protocol/FrameReader.h"

namespace display {

inline constexpr char kDefaultLink[] = "tovik-display";

// Codes as the serial component takes them.
struct LineSettings {
  uint32_t baud = 9600;
  uint8_t dataBits = 8;
  uint8_t parityType = 0;  // 0 none, 1 odd, 2 even, 3 mark, 4 space
  uint8_t stopBits = 0;    // 0 one, 1 one and a half, 2 two
};

struct Options {
  std::string port;  // empty: a pseudo-terminal pair of its own
  std::string link = kDefaultLink;
  LineSettings line;
  protocol::ExpectedFormat format;
  bool print = false;
  bool noWindow = false;
  bool help = false;
};

struct ParsedOptions {
  Options options;
  std::string error;  // what is wrong, for standard error (UTF-8); empty when all is well
};

ParsedOptions ParseOptions(const std::vector<std::string>& args);

// What --help prints (UTF-8).
std::string HelpText();

// "00" to "FF", either case, or empty when the text is not two hexadecimal digits.
std::optional<uint8_t> ParseHexByte(const std::string& text);

}  // namespace display
