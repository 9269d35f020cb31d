// Tovik's command line, read before any window is made.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// --repeat MS[xCOUNT]: count 0 repeats until stopped.
struct RepeatPlan {
  uint32_t intervalMs = 0;
  uint32_t count = 0;
};

struct TovikOptions {
  std::optional<std::string> port;  // opened at start for this run only
  // Appended to from the start: the session's records, the received bytes.
  std::optional<std::string> log, capture;
  std::optional<RepeatPlan> repeat;  // the composer's packet repeated from the start
  // The program ends when what the command line started ends by itself.
  bool exitWhenDone = false;
  bool help = false;
  bool version = false;
  std::string error;  // for standard error (UTF-8); empty when all is well
};

TovikOptions ParseTovikOptions(const std::vector<std::string>& args);

// "500", "500x20": the interval in milliseconds within the repeat's range, the count up to a
// million; empty when the text is not that.
std::optional<RepeatPlan> ParseRepeatPlan(const std::string& text);

// What --help prints (UTF-8).
std::string TovikHelpText();

// The parts of it that differ by system: the port option with the system's port names, and how
// to try the program without hardware.
extern const char* const kHelpPort;
extern const char* const kHelpWithoutHardware;

// The program's exit status: all done; the settings not saved; a usage error; a repeat that
// ended with packets not sent.
enum ExitStatus : int { kExitDone = 0, kExitNotSaved = 1, kExitUsage = 2, kExitNotAllSent = 3 };
