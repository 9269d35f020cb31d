// Rules of the main window's header and length fields, free of widgets.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Names of the control characters 1 to 32; entry i names code i + 1.
extern const std::array<const char*, 32> CtrlCharNames;

// The label beside a marker field: the quoted control-character name for the values 1 to 31,
// three spaces otherwise or for an empty text. Throws EConvertError for a text that is not hex.
std::string MarkerLabel(std::string_view markerText);

// The scroll bar runs from the top (address 255) to the bottom (address 0).
std::string AddressFromPosition(int position);
// The address text read as hex, as three decimal digits. Throws EConvertError.
std::string AddressDecimal(std::string_view addressText);

// The data field's typing limit for a number of characters; 0 means no limit, and so does a
// negative number.
int DataTypingLimit(int32_t count);

// Characters to delete from a data text of the given length when the count changes: those at
// positions count + 1 to count + 32 (from 1), clamped to the text. Empty when the text is shorter
// than count.
struct DataCut {
  std::size_t from = 0;  // counted from 0
  std::size_t length = 0;
};
DataCut DataCutFor(std::size_t textLength, int32_t count);

// How many of the characters just inserted must go so that the data text keeps to its limit;
// text already past the limit may shrink but never grow.
std::size_t DataOverflow(std::size_t oldLength, std::size_t newLength, int limit);

// The dot code of each item of the dot-position list.
extern const std::array<const char*, 10> DotCodes;
// The two brightness bits of each item of the brightness list.
extern const std::array<const char*, 4> BrightnessCodes;

// Attribute string positions (from 1) that the controls write.
inline constexpr std::size_t kBlankingChar = 2;
inline constexpr std::size_t kBrightnessChar = 6;
inline constexpr std::size_t kBlinkingChar = 8;

// The attribute string with the characters from position (from 1) replaced by bits; what would
// fall outside the string is left out.
std::string WithAttributeBits(std::string attribute, std::size_t position, std::string_view bits);

// The attribute label: the byte's hex digits and "h"; empty for an empty attribute string.
std::string AttributeLabel(std::string_view attribute);
// The start-up writes the byte right-aligned in three characters.
std::string StartAttributeLabel(std::string_view attribute);
