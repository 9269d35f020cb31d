/*
 * Builds the header lines for sent and received data, line errors, port events and tests. Each
 * public builder passes a fixed strftime format to Formatted, which adds milliseconds when asked;
 * the counter or the caller's text is then joined around the result.
 */
#include "monitor/Headers.h"

#include <charconv>
#include <cstdio>

namespace {

constexpr std::string_view kSentPrefix = "Wyslane [";
constexpr std::string_view kSentSuffix = "]";
constexpr char kSentTime[] = "     Czas:  %H:%M:%S";
constexpr char kReceivedFormat[] = "    Odebrane  %d.%m.%y %H:%M:%S :";
constexpr char kLineErrorFormat[] = "    OdebraneX %d.%m.%y %H:%M:%S :";
constexpr char kPortFormat[] = "    Port  %d.%m.%y %H:%M:%S : ";
constexpr char kTestFormat[] = "    Test  %d.%m.%y %H:%M:%S : ";

std::string Strftime(const char* format, const std::tm& moment) {
  char text[64];
  // strftime returns 0 when the result and its zero do not fit in the 64 bytes, which gives an
  // empty string here.
  return std::string(text, std::strftime(text, sizeof text, format, &moment));
}

}  // namespace

std::string Formatted(const char* format, const std::tm& moment, int ms) {
  if (ms < 0) return Strftime(format, moment);
  const std::string whole(format);
  const std::size_t seconds = whole.find("%S");
  if (seconds == std::string::npos) return Strftime(format, moment);
  char millis[8];
  std::snprintf(millis, sizeof millis, ".%03d", ms % 1000);
  // The format is cut just after "%S": with ms 7, "%H:%M:%S :" gives "14:30:05", ".007" and " :".
  // When "%S" ends the format, the last piece is empty.
  return Strftime(whole.substr(0, seconds + 2).c_str(), moment) + millis +
         Strftime(format + seconds + 2, moment);
}

std::string SentHeader(std::int32_t counter, const std::tm& moment, int ms) {
  char digits[16];
  // to_chars writes no terminating zero, so end marks the length; the longest value, with its
  // minus, takes 11 characters.
  const auto end = std::to_chars(digits, digits + sizeof digits, counter).ptr;
  std::string out(kSentPrefix);
  out.append(digits, end);
  out += kSentSuffix;
  out += Formatted(kSentTime, moment, ms);
  return out;
}

std::string ReceivedHeader(const std::tm& moment, int ms) {
  return Formatted(kReceivedFormat, moment, ms);
}

std::string LineErrorHeader(const std::tm& moment, int ms) {
  return Formatted(kLineErrorFormat, moment, ms);
}

std::string PortLine(const std::tm& moment, std::string_view text, int ms) {
  std::string out = Formatted(kPortFormat, moment, ms);
  out += text;
  return out;
}

std::string TestLine(const std::tm& moment, std::string_view text, int ms) {
  std::string out = Formatted(kTestFormat, moment, ms);
  out += text;
  return out;
}
