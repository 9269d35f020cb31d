// The length of a break as the operator types it: whole milliseconds, 10 ms to 10 s. A text
// that is no such length is refused as it stands, never read as another length.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace serial {

std::optional<uint32_t> ReadBreakLength(const std::string& text);
// Why a typed length is refused (code page 1250).
std::string BreakLengthRefusedWords();

}  // namespace serial
