#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

std::string SentHeader(std::int32_t counter, const std::tm& moment);
std::string ReceivedHeader(const std::tm& moment);
std::string LineErrorHeader(const std::tm& moment);
// A line about the port, shaped like the received header: "    Port dd.mm.yy hh:mm:ss : text".
std::string PortLine(const std::tm& moment, std::string_view text);
// A line of a display test run, shaped as a port line: "    Test dd.mm.yy hh:mm:ss : text".
std::string TestLine(const std::tm& moment, std::string_view text);

// The local date and time, read once for each header (linux/LocalTime.cpp or win32/LocalTime.cpp,
// as the build picks).
std::tm LocalNow();
