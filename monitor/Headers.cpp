#include "monitor/Headers.h"

#include <charconv>

namespace {

constexpr std::string_view kSentPrefix = "Wyslane [";
constexpr std::string_view kSentSuffix = "]";
constexpr char kSentTime[] = "     Czas:  %H:%M:%S";
constexpr char kReceivedFormat[] = "    Odebrane  %d.%m.%y %H:%M:%S :";
constexpr char kLineErrorFormat[] = "    OdebraneX %d.%m.%y %H:%M:%S :";
constexpr char kPortFormat[] = "    Port  %d.%m.%y %H:%M:%S : ";
constexpr char kTestFormat[] = "    Test  %d.%m.%y %H:%M:%S : ";

// Only the numeric fields are used, so the text does not depend on the locale.
std::string Formatted(const char* format, const std::tm& moment) {
  char text[64];
  return std::string(text, std::strftime(text, sizeof text, format, &moment));
}

}  // namespace

std::string SentHeader(std::int32_t counter, const std::tm& moment) {
  char digits[16];
  const auto end = std::to_chars(digits, digits + sizeof digits, counter).ptr;
  std::string out(kSentPrefix);
  out.append(digits, end);
  out += kSentSuffix;
  out += Formatted(kSentTime, moment);
  return out;
}

std::string ReceivedHeader(const std::tm& moment) {
  return Formatted(kReceivedFormat, moment);
}

std::string LineErrorHeader(const std::tm& moment) {
  return Formatted(kLineErrorFormat, moment);
}

std::string PortLine(const std::tm& moment, std::string_view text) {
  std::string out = Formatted(kPortFormat, moment);
  out += text;
  return out;
}

std::string TestLine(const std::tm& moment, std::string_view text) {
  std::string out = Formatted(kTestFormat, moment);
  out += text;
  return out;
}
