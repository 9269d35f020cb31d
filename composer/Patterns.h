// The built-in test patterns: frames for a display of a number of digits, in the composer's
// framing (markers, CR LF, the header boxes switched on), each built as "Wyślij" builds one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "protocol/Frame.h"

enum class Pattern {
  kAllLit,       // every segment and dot
  kEachDigit,    // one digit position after another
  kEachDot,      // one dot code of the dot list after another
  kEachNumeral,  // 0 to 9 on all positions
  kAttributes,   // blinking, blanking, each brightness step
  kBlank,
  kIdentify,  // each address shows itself as two hex digits at the right
};

inline constexpr Pattern kPatterns[] = {
    Pattern::kAllLit,     Pattern::kEachDigit, Pattern::kEachDot,  Pattern::kEachNumeral,
    Pattern::kAttributes, Pattern::kBlank,     Pattern::kIdentify,
};

inline constexpr int kDefaultDigits = 8;
inline constexpr int kMaxDigits = 64;

// The pattern's name as the window and the summary give it (UTF-8, no comma).
std::string PatternName(Pattern pattern);

struct PatternFrame {
  std::string step;  // which of the pattern's frames: "cyfra 3", "kropka 04" (UTF-8)
  std::string wire;  // the bytes sent
};

// The pattern's frames for one address, in order. framing: the composer's fields, of which the
// start and end markers, the CR LF choice and the boxes switched on are taken; digits: 1 to
// kMaxDigits.
std::vector<PatternFrame> PatternFrames(Pattern pattern, const protocol::FrameFields& framing,
                                        int digits, uint8_t address);
