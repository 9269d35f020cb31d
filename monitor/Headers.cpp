#include "monitor/Headers.h"

#include <charconv>

namespace {

constexpr std::string_view kSentPrefix = "Wyslane [";
constexpr std::string_view kSentSuffix = "]";
constexpr std::string_view kSentFormat = "\"     Czas: \" hh:mm:ss";
constexpr std::string_view kReceivedFormat = "    \"Odebrane \" dd.mm.yy hh:mm:ss\" :\"";
constexpr std::string_view kLineErrorFormat = "    \"OdebraneX\" dd.mm.yy hh:mm:ss\" :\"";
constexpr std::string_view kPortFormat = "    \"Port \" dd.mm.yy hh:mm:ss\" : \"";

constexpr std::string_view kTimeSeparator = ":";

enum class Code { kNone, kDay, kMonth, kYear, kHour, kSecond };

Code CodeAt(std::string_view format, std::size_t i) {
  if (i + 1 >= format.size() || format[i] != format[i + 1]) return Code::kNone;
  switch (format[i]) {
    case 'd':
      return Code::kDay;
    case 'm':
      return Code::kMonth;
    case 'y':
      return Code::kYear;
    case 'h':
      return Code::kHour;
    case 's':
      return Code::kSecond;
    default:
      return Code::kNone;
  }
}

void AppendTwoDigits(std::string& out, int value) {
  out += static_cast<char>('0' + value / 10 % 10);
  out += static_cast<char>('0' + value % 10);
}

}  // namespace

std::string FormatDateTime(std::string_view format, const std::tm& moment) {
  std::string out;
  Code previous = Code::kNone;
  std::size_t i = 0;
  while (i < format.size()) {
    const char c = format[i];
    if (c == '"' || c == '\'') {
      const std::size_t close = format.find(c, i + 1);
      const std::size_t end = close == std::string_view::npos ? format.size() : close;
      out.append(format.substr(i + 1, end - i - 1));
      i = end + 1;
      continue;
    }
    Code code = CodeAt(format, i);
    if (code == Code::kNone) {
      if (c == ':') {
        out += kTimeSeparator;
      } else {
        out += c;
      }
      ++i;
      continue;
    }
    if (code == Code::kMonth && previous == Code::kHour) {
      AppendTwoDigits(out, moment.tm_min);
    } else {
      switch (code) {
        case Code::kDay:
          AppendTwoDigits(out, moment.tm_mday);
          break;
        case Code::kMonth:
          AppendTwoDigits(out, moment.tm_mon + 1);
          break;
        case Code::kYear:
          AppendTwoDigits(out, (moment.tm_year + 1900) % 100);
          break;
        case Code::kHour:
          AppendTwoDigits(out, moment.tm_hour);
          break;
        case Code::kSecond:
          AppendTwoDigits(out, moment.tm_sec);
          break;
        case Code::kNone:
          break;
      }
    }
    previous = code;
    i += 2;
  }
  return out;
}

std::string SentHeader(std::int32_t counter, const std::tm& moment) {
  char digits[16];
  const auto end = std::to_chars(digits, digits + sizeof digits, counter).ptr;
  std::string out(kSentPrefix);
  out.append(digits, end);
  out += kSentSuffix;
  out += FormatDateTime(kSentFormat, moment);
  return out;
}

std::string ReceivedHeader(const std::tm& moment) {
  return FormatDateTime(kReceivedFormat, moment);
}

std::string LineErrorHeader(const std::tm& moment) {
  return FormatDateTime(kLineErrorFormat, moment);
}

std::string PortLine(const std::tm& moment, std::string_view text) {
  std::string out = FormatDateTime(kPortFormat, moment);
  out += text;
  return out;
}

std::tm LocalNow() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
#ifdef _WIN32
  localtime_s(&local, &now);
#else
  localtime_r(&now, &local);
#endif
  return local;
}
