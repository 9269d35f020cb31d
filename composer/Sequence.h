// A sequence of packets of the operator's own, and its plain text file: one step per line, the
// wait after the packet in milliseconds, one space, then the packet to the end of the line as it
// would be typed into the data field with every header box off ("$xy" escapes). UTF-8, lines
// ending in LF or CR LF; blank lines and those starting with "#" are skipped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

inline constexpr int64_t kMaxStepWaitMs = 3600000;

struct SequenceStep {
  int64_t waitMs = 0;
  std::string packet;  // as typed (UTF-8)

  bool operator==(const SequenceStep&) const = default;
};

// Why a step cannot stand in a file, in the operator's words (UTF-8); empty when it can.
std::string StepProblem(const SequenceStep& step);

// The bytes a step's packet sends: its text in code page 1250, escapes decoded.
std::string StepWire(const SequenceStep& step);

struct SequenceRead {
  std::vector<SequenceStep> steps;  // empty when refused
  std::size_t errorLine = 0;        // from 1; 0 when read whole
  std::string error;                // why (UTF-8)
};

// All the file's steps, or none and the first line it cannot read.
SequenceRead ReadSequence(std::string_view text);

// The file's text for steps that StepProblem passes; it reads back to the same steps.
std::string SequenceText(const std::vector<SequenceStep>& steps);
