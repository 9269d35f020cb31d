// The display's command line, read before anything else is made.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "protocol/FrameReader.h"
#include "serial/core/Defaults.h"

namespace display {

inline constexpr char kDefaultLink[] = "tovik-display";

// Codes as the serial component takes them.
struct LineSettings {
  uint32_t baud = serial::defaults::kBaudRate;
  uint8_t dataBits = serial::defaults::kDataBits;
  serial::Parity parityType = serial::defaults::kParityType;
  serial::StopBits stopBits = serial::defaults::kStopBits;
};

struct Options {
  std::string port;  // empty: a pseudo-terminal pair of its own
  std::string link = kDefaultLink;
  LineSettings line;
  protocol::ExpectedFormat format;
  bool answer = false;  // ACK for each frame taken
  bool print = false;
  bool noWindow = false;
  bool help = false;
  bool version = false;
};

struct ParsedOptions {
  Options options;
  std::string error;  // what is wrong, for standard error (UTF-8); empty when all is well
};

ParsedOptions ParseOptions(const std::vector<std::string>& args);

// What --help prints (UTF-8).
std::string HelpText();

// The parts of it that differ by system: what the display listens on without --port, and the
// options that choose the line.
extern const char* const kHelpLine;
extern const char* const kHelpLineOptions;

}  // namespace display
