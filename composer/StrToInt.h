// Text-to-integer conversion for the form's fields, with the form's conversion error.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

// The error that a handler lets escape; caught at the handler's edge and shown in the error box.
class EConvertError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Leading spaces, an optional sign, then decimal digits fitting a signed 32-bit integer, or
// "$"/"0x"/"0X" and hexadecimal digits taken as a 32-bit pattern ("$FFFFFFFF" is -1); nothing
// may follow. Throws EConvertError "'<text>' is not a valid integer value" otherwise.
int32_t StrToInt(std::string_view text);

// Hexadecimal field texts are converted with the hexadecimal mark in front.
int32_t HexFieldToInt(std::string_view text);
