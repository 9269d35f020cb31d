#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

// strftime's numeric fields only, so the text does not depend on the locale; ms (when not
// negative) goes right after the seconds.
std::string Formatted(const char* format, const std::tm& moment, int ms = -1);

// ms: the milliseconds shown after the seconds ("14:30:05.123"), as the session's file has them;
// negative leaves them out, as the terminal shows the time.
std::string SentHeader(std::int32_t counter, const std::tm& moment, int ms = -1);
std::string ReceivedHeader(const std::tm& moment, int ms = -1);
std::string LineErrorHeader(const std::tm& moment, int ms = -1);
// A line about the port, shaped like the received header: "    Port dd.mm.yy hh:mm:ss : text".
std::string PortLine(const std::tm& moment, std::string_view text, int ms = -1);
// A line of a display test run, shaped as a port line: "    Test dd.mm.yy hh:mm:ss : text".
std::string TestLine(const std::tm& moment, std::string_view text, int ms = -1);

// The local date and time, read once for each header (linux/LocalTime.cpp or win32/LocalTime.cpp,
// as the build picks).
std::tm LocalNow();

// The local date and time with the milliseconds of the same reading.
struct LocalStamp {
  std::tm moment{};
  int ms = 0;
};
LocalStamp LocalNowMs();
