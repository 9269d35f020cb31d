#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

// Date-time text by the small format language of the headers: quoted text copied as is,
// dd mm yy hh ss (mm right after hh is minutes), ':' the time separator, anything else copied.
std::string FormatDateTime(std::string_view format, const std::tm& moment);

std::string SentHeader(std::int32_t counter, const std::tm& moment);
std::string ReceivedHeader(const std::tm& moment);
std::string LineErrorHeader(const std::tm& moment);
// A line about the port, shaped like the received header: "    Port dd.mm.yy hh:mm:ss : text".
std::string PortLine(const std::tm& moment, std::string_view text);

// The local date and time, read once for each header.
std::tm LocalNow();
