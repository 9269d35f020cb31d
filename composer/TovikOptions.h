// Tovik's command line, read before any window is made.
#pragma once

#include <optional>
#include <string>
#include <vector>

struct TovikOptions {
  std::optional<std::string> port;  // opened at start for this run only
  bool help = false;
  bool version = false;
  std::string error;  // for standard error (UTF-8); empty when all is well
};

TovikOptions ParseTovikOptions(const std::vector<std::string>& args);

// What --help prints (UTF-8).
std::string TovikHelpText();

// The parts of it that differ by system: the port option with the system's port names, and how
// to try the program without hardware.
extern const char* const kHelpPort;
extern const char* const kHelpWithoutHardware;
