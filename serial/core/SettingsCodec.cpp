#include "serial/core/SettingsCodec.h"

#include <limits>
#include <type_traits>

namespace serial {
namespace {

// Calls f(name, field) for each saved value in the order written.
template <class S, class F>
void ForEachSetting(S& s, F&& f) {
  f("CommPort", s.commPort);
  f("BaudRate", s.baudRate);
  f("ParityType", s.parityType);
  f("ParityErrorChar", s.parityErrorChar);
  f("ParityErrorReplacement", s.parityErrorReplacement);
  f("StopBits", s.stopBits);
  f("DataBits", s.dataBits);
  f("XONChar", s.xonChar);
  f("XOFFChar", s.xoffChar);
  f("XONLimDiv", s.xonLimDiv);
  f("XOFFLimDiv", s.xoffLimDiv);
  f("FlowControl", s.flowControl);
  f("StripNullChars", s.stripNullChars);
  f("EventChar", s.eventChar);
  f("RTOCharDelayTime", s.rtoCharDelayTime);
  f("RTOExtraDelayTime", s.rtoExtraDelayTime);
  f("ClusterSize", s.clusterSize);
  f("RxQueueSize", s.rxQueueSize);
  f("TxQueueSize", s.txQueueSize);
  f("WTOCharDelayTime", s.wtoCharDelayTime);
  f("WTOExtraDelayTime", s.wtoExtraDelayTime);
  f("XTOAuto", s.xtoAuto);
  f("RTSState", s.rtsState);
  f("DTRState", s.dtrState);
  f("BREAKState", s.breakState);
  f("ErrorNoise", s.errorNoise);
  f("Active", s.active);
}

std::string Encode(const std::string& v) {
  return v;
}
std::string Encode(char v) {
  return v == 0 ? std::string() : std::string(1, v);
}
std::string Encode(bool v) {
  return v ? "1" : "0";
}
template <class T>
std::string Encode(T v) {
  return std::to_string(v);
}

// Leaves the field alone when the text does not give a value of its type.
void Decode(const std::string& text, std::string& v) {
  v = text;
}
void Decode(const std::string& text, char& v) {
  v = text.empty() ? char(0) : text[0];
}
void Decode(const std::string& text, bool& v) {
  auto n = ParseStoredInteger(text);
  if (n && *n >= std::numeric_limits<int32_t>::min() && *n <= std::numeric_limits<int32_t>::max())
    v = *n != 0;
}
template <class T>
void Decode(const std::string& text, T& v) {
  static_assert(std::is_integral_v<T>);
  auto n = ParseStoredInteger(text);
  if (n && *n >= int64_t(std::numeric_limits<T>::min()) &&
      *n <= int64_t(std::numeric_limits<T>::max()))
    v = static_cast<T>(*n);
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<int64_t> ParseStoredInteger(std::string_view t) {
  size_t i = 0;
  while (i < t.size() && t[i] == ' ') ++i;
  bool negative = false;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
  int base = 10;
  if (i < t.size() && t[i] == '$') {
    base = 16;
    ++i;
  } else if (i + 1 < t.size() && t[i] == '0' && (t[i + 1] == 'x' || t[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  if (i == t.size()) return std::nullopt;
  uint64_t v = 0;
  for (; i < t.size(); ++i) {
    int d = base == 16 ? HexDigit(t[i]) : (t[i] >= '0' && t[i] <= '9' ? t[i] - '0' : -1);
    if (d < 0) return std::nullopt;
    if (v > (uint64_t(std::numeric_limits<int64_t>::max()) - d) / base) return std::nullopt;
    v = v * base + d;
  }
  return negative ? -int64_t(v) : int64_t(v);
}

const std::vector<std::string>& SettingNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> n;
    PortSettings s;
    ForEachSetting(s, [&](const char* name, auto&) { n.emplace_back(name); });
    return n;
  }();
  return names;
}

NamedTexts EncodeSettings(const PortSettings& s) {
  NamedTexts out;
  ForEachSetting(s, [&](const char* name, const auto& v) { out.emplace_back(name, Encode(v)); });
  return out;
}

PortSettings DecodeSettings(const std::vector<StoredValue>& values) {
  PortSettings s;
  size_t i = 0;
  ForEachSetting(s, [&](const char*, auto& v) {
    if (i < values.size() && values[i].kind == StoredValue::kText) Decode(values[i].text, v);
    ++i;
  });
  return s;
}

}  // namespace serial
