/*
 * Turns the texts and numbers of the header and length fields into labels, codes and edits. The
 * functions share no state beyond the constant tables, and each returns its result for the caller
 * to apply.
 */
#include "composer/Fields.h"

#include "common/HexDigits.h"
#include "composer/StrToInt.h"
#include "protocol/Frame.h"

#include <algorithm>
#include <cstdio>

const std::array<const char*, 32> CtrlCharNames = {
    "SOH", "STX", "ETX", "EOT", "ENQ", "ACK", "BEL", "BS",  "TAB", "LF",  "VT",
    "FF",  "CR",  "SO",  "SI",  "DLE", "DC1", "DC2", "DC3", "DC4", "NAK", "SYN",
    "ETB", "CAN", "EM",  "SUB", "ESC", "FS",  "GS",  "RS",  "US",  "DEL"};

const std::array<const char*, 10> DotCodes = {"00", "01", "02", "04", "08",
                                              "10", "20", "40", "80", "F0"};

const std::array<const char*, 4> BrightnessCodes = {"00", "01", "10", "11"};

std::string MarkerLabel(std::string_view markerText) {
  if (markerText.empty()) return "   ";
  const int32_t value = HexFieldToInt(markerText);
  if (value < 1 || value > 31) return "   ";
  return std::string("\"") + CtrlCharNames[static_cast<std::size_t>(value - 1)] + "\"";
}

// The byte counts down as the position grows: 0 gives "FF", 255 gives "00".
std::string AddressFromPosition(int position) {
  return HexByteText(static_cast<uint8_t>(255 - position));
}

std::string AddressDecimal(std::string_view addressText) {
  char text[16];
  std::snprintf(text, sizeof text, "%3.3d", HexFieldToInt(addressText));
  return text;
}

int DataTypingLimit(int32_t count) {
  return count > 0 ? count : 0;
}

// With count 8, a text of 40 gives from 8, length 32, and a text of 10 gives from 8, length 2. A
// negative count starts the cut at 0.
DataCut DataCutFor(std::size_t textLength, int32_t count) {
  const int64_t length = static_cast<int64_t>(textLength);
  if (length < count) return {};
  // 64 bits: count + 32 must not wrap for the largest count.
  const int64_t first = std::max<int64_t>(int64_t{count}, 0);
  const int64_t end = std::min<int64_t>(int64_t{count} + 32, length);
  if (end <= first) return {};
  return {static_cast<std::size_t>(first), static_cast<std::size_t>(end - first)};
}

// With limit 8, growing from 5 to 9 gives 1. From 12 to 14 the old length is the bound, so the
// result is 2.
std::size_t DataOverflow(std::size_t oldLength, std::size_t newLength, int limit) {
  if (limit <= 0) return 0;
  const std::size_t allowed = std::max(static_cast<std::size_t>(limit), oldLength);
  return newLength > allowed ? newLength - allowed : 0;
}

std::string WithAttributeBits(std::string attribute, std::size_t position, std::string_view bits) {
  // Position 6 writes from index 5. Position 0 wraps to the largest index, so the loop ends at
  // once and the attribute is unchanged.
  for (std::size_t k = 0; k < bits.size() && position + k - 1 < attribute.size(); ++k)
    attribute[position + k - 1] = bits[k];
  return attribute;
}

std::string AttributeLabel(std::string_view attribute) {
  if (attribute.empty()) return {};
  return protocol::BinToHexByte(attribute) + "h";
}

// Pads to four characters, the "h" included; an empty attribute becomes four spaces.
std::string StartAttributeLabel(std::string_view attribute) {
  const std::string label = AttributeLabel(attribute);
  return label.size() < 4 ? std::string(4 - label.size(), ' ') + label : label;
}
