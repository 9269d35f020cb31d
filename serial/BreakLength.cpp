/*
 * Reads a typed break length and words its refusal; both take their bounds from kBreakMs, so
 * changing the range there keeps the check and the message in agreement.
 */
#include "serial/BreakLength.h"

#include "common/Cp1250Literal.h"
#include "common/IntegerText.h"

namespace serial {

namespace {

constexpr IntegerRange kBreakMs = {10, 10000};

}  // namespace

std::optional<uint32_t> ReadBreakLength(const std::string& text) {
  const std::optional<int64_t> ms = ReadInteger(text, kBreakMs);
  if (!ms) return std::nullopt;
  return uint32_t(*ms);
}

std::string BreakLengthRefusedWords() {
  return "długość przerwania to liczba całkowita milisekund od "_cp1250 +
         std::to_string(kBreakMs.min) + " do " + std::to_string(kBreakMs.max) +
         "; przycisk czeka na poprawną"_cp1250;
}

}  // namespace serial
