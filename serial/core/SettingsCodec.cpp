/*
 * Turns the port's settings into named texts for a store and back again. One walk over the fields,
 * ForEachSetting, serves the name list, the encoding and the decoding, so the three share one
 * order. Overloads of Encode and Decode pick the text form by field type. Decoding goes by
 * position and not by name, so its caller must pass the values in the order SettingNames gives.
 */
#include "serial/core/SettingsCodec.h"

#include <type_traits>

#include "common/IntegerText.h"

namespace serial {
namespace {

// Calls f(name, field) for each saved value in the order written.
template <class S, class F>
void ForEachSetting(S& s, F&& f) {
  // Moving or inserting an entry shifts the position of those after it, for the names and the
  // decoding alike.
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
  // A zero character is written as empty text, which Decode reads back as zero.
  return v == 0 ? std::string() : std::string(1, v);
}
std::string Encode(bool v) {
  return v ? "1" : "0";
}
std::string Encode(Flow v) {
  return std::to_string(v.Bits());
}
// Takes the integers and enums; bool, char and Flow have overloads of their own, which win over a
// template. An 8-bit number comes out as digits, so 8 data bits give "8".
template <class T>
std::string Encode(T v) {
  if constexpr (std::is_enum_v<T>)
    return std::to_string(+std::underlying_type_t<T>(v));
  else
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
  // Any number but 0 reads as true, so "2" switches the setting on.
  if (const auto n = ReadInteger(text, RangeOf<int32_t>())) v = *n != 0;
}
void Decode(const std::string& text, Flow& v) {
  if (const auto n = ReadInteger(text, RangeOf<int32_t>())) v = Flow(int32_t(*n));
}
// A code is read as its underlying number: one outside the named codes is kept as it is.
template <class T>
void Decode(const std::string& text, T& v) {
  if constexpr (std::is_enum_v<T>) {
    using Number = std::underlying_type_t<T>;
    if (const auto n = ReadInteger(text, RangeOf<Number>())) v = T(Number(*n));
  } else {
    static_assert(std::is_integral_v<T>);
    // The range is that of the field's own type, so the cast loses nothing: 300 for an 8-bit field
    // leaves the default instead of wrapping to 44. A limit of 150 percent fits and is kept
    // uncapped.
    if (const auto n = ReadInteger(text, RangeOf<T>())) v = static_cast<T>(*n);
  }
}

}  // namespace

const std::vector<std::string>& SettingNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> n;
    // Serves only to drive the walk; its values are not read.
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
  // Starts from the defaults, which stay wherever a value is absent, not text or unreadable.
  PortSettings s;
  size_t i = 0;
  ForEachSetting(s, [&](const char*, auto& v) {
    if (i < values.size() && values[i].kind == StoredValue::kText) Decode(values[i].text, v);
    // Counts skipped values too. If the second is not text, the baud rate keeps its default and
    // the third still goes to the parity.
    ++i;
  });
  return s;
}

}  // namespace serial
