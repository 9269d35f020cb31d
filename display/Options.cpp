/*
 * Turns the command line into an Options value, or into the first error met. Names are looked up
 * in two tables: flags, which take no value, and value options, each with a rule that checks the
 * text and writes the result. Options not given keep the defaults set in the structs, and a
 * repeated option overrides its earlier value. The help text is kept here too, next to the rules
 * it describes.
 */
#include "display/Options.h"

#include <functional>
#include <map>

#include "common/CommandLine.h"
#include "common/HexDigits.h"
#include "common/IntegerText.h"

namespace display {

namespace {

// Reads one option's value into the options; false with the error written when it does not fit.
using ValueRule = std::function<bool(const std::string& value, Options& o)>;

// Accepts exactly these two words; for anything else the flag keeps its value and the caller
// reports the error.
bool OnOff(const std::string& value, bool& flag) {
  if (value == "on")
    flag = true;
  else if (value == "off")
    flag = false;
  else
    return false;
  return true;
}

// With "off" the byte itself is left as it was, so the window still has a value to show in the
// field beside the cleared box.
bool ByteOrOff(const std::string& value, bool& on, uint8_t& byte) {
  if (value == "off") {
    on = false;
    return true;
  }
  const std::optional<uint8_t> v = HexByteValue(value);
  if (!v) return false;
  on = true;
  byte = *v;
  return true;
}

// The cast does not check anything, so the range given must fit T: 4000000 fits the 32-bit baud
// rate, and 8 fits the one-byte data bits.
template <class T>
bool Number(const std::string& value, IntegerRange range, T& out) {
  const std::optional<int64_t> v = ReadInteger(value, range);
  if (!v) return false;
  out = T(*v);
  return true;
}

bool LinkName(const std::string& value, std::string& out) {
  // A name in the display's own folder, never a path elsewhere; a control character would break
  // the printed line= line that scripts read the name from.
  if (value.empty() || value == "." || value == ".." || value.find('/') != std::string::npos)
    return false;
  // Compared as unsigned, because the bytes of a UTF-8 letter may be negative as plain char and
  // would pass for control characters.
  for (char c : value)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
  out = value;
  return true;
}

// One address, or a chain's first and last: "01-08".
bool AddressOrChain(const std::string& value, protocol::ExpectedFormat& format) {
  const std::size_t dash = value.find('-');
  if (dash == std::string::npos) {
    if (!ByteOrOff(value, format.addressOn, format.address)) return false;
    // Undoes a chain from an earlier --address, so the last one given decides alone.
    format.chain = 1;
    return true;
  }
  const std::optional<uint8_t> first = HexByteValue(std::string_view(value).substr(0, dash));
  const std::optional<uint8_t> last = HexByteValue(std::string_view(value).substr(dash + 1));
  // Equal ends are allowed, so "05-05" is a chain of one; "08-01" is refused. Nothing has been
  // written to the format by this point.
  if (!first || !last || *last < *first) return false;
  format.addressOn = true;
  format.address = *first;
  // Both ends count: "01-08" gives 8 - 1 + 1 = 8. The sum is done in int, so "00-FF" comes to 256
  // rather than wrapping to 0.
  format.chain = *last - *first + 1;
  return true;
}

// Built at the first call and then kept. ParseOptions calls this separately for find() and end(),
// and the two iterators can be compared only because both come from the same map.
const std::map<std::string, ValueRule>& ValueRules() {
  static const std::map<std::string, ValueRule> rules = {
      {"--port", [](const std::string& v, Options& o) { return !(o.port = v).empty(); }},
      {"--link", [](const std::string& v, Options& o) { return LinkName(v, o.link); }},
      {"--baud",
       [](const std::string& v, Options& o) {
         return Number(v, {1, 4000000}, o.line.baud);
       }},
      {"--data-bits",
       [](const std::string& v, Options& o) {
         return Number(v, {5, 8}, o.line.dataBits);
       }},
      {"--parity",
       [](const std::string& v, Options& o) {
         // A match stores the table's code, and the comma expression then returns true; an
         // unlisted word leaves the setting alone.
         for (const serial::ParityName& name : serial::kParityNames)
           if (v == name.word) return (o.line.parityType = name.code), true;
         return false;
       }},
      {"--stop-bits",
       [](const std::string& v, Options& o) {
         for (const serial::StopBitsName& name : serial::kStopBitsNames)
           if (v == name.text) return (o.line.stopBits = name.code), true;
         return false;
       }},
      {"--start", [](const std::string& v,
                     Options& o) { return ByteOrOff(v, o.format.startOn, o.format.start); }},
      {"--address", [](const std::string& v, Options& o) { return AddressOrChain(v, o.format); }},
      {"--dot", [](const std::string& v, Options& o) { return OnOff(v, o.format.dotOn); }},
      {"--attribute",
       [](const std::string& v, Options& o) { return OnOff(v, o.format.attributeOn); }},
      {"--end",
       [](const std::string& v, Options& o) {
         // The end byte is not touched here, while a byte given later clears crlf again, so the
         // last --end wins.
         if (v == "crlf") return (o.format.crlf = true), true;
         const std::optional<uint8_t> b = HexByteValue(v);
         if (!b) return false;
         o.format.crlf = false;
         o.format.end = *b;
         return true;
       }},
  };
  return rules;
}

}  // namespace

// Stops at the first error, with the options read so far already filled in, so a caller must look
// at the error before using them. Since --help does not end the loop, a bad option after it is
// still reported as an error.
ParsedOptions ParseOptions(const std::vector<std::string>& args) {
  ParsedOptions parsed;
  Options& o = parsed.options;
  // The pointers lead into this call's own result, which is why this table is rebuilt each time
  // while the value rules are shared.
  const std::map<std::string, bool*> flags = {{"--print", &o.print},
                                              {"--no-window", &o.noWindow},
                                              {"--answer", &o.answer},
                                              {"--help", &o.help},
                                              {"--version", &o.version}};
  CommandLine line(args);
  while (line.Next()) {
    const std::string name = line.Name();
    if (auto flag = flags.find(name); flag != flags.end()) {
      // A flag with a value attached is refused, not quietly switched on.
      if (line.HasInlineValue()) {
        parsed.error = NoValueTaken(name);
        return parsed;
      }
      *flag->second = true;
      continue;
    }
    const auto rule = ValueRules().find(name);
    if (rule == ValueRules().end()) {
      parsed.error = UnknownOption(name);
      return parsed;
    }
    // Taken only once the name is known, so a misspelt last option is reported as unknown and not
    // as lacking a value.
    const std::optional<std::string> value = line.Value();
    if (!value) {
      parsed.error = MissingValue(name);
      return parsed;
    }
    if (!rule->second(*value, o)) {
      parsed.error = BadValue(name, *value);
      return parsed;
    }
  }
  return parsed;
}

// The defaults quoted in this text are written by hand: a change to those in LineSettings or the
// expected format must be repeated here.
std::string HelpText() {
  return std::string("Użycie: tovik-display [opcje]\n\n") + kHelpLine + R"(
Skład pakietu musi odpowiadać nastawom wyświetlacza odbierającego!

Linia:
)" + kHelpLineOptions +
         R"(  --baud N              prędkość portu (domyślnie 9600)
  --data-bits 5|6|7|8   bity danych (domyślnie 8)
  --parity none|odd|even|mark|space   parzystość (domyślnie none)
  --stop-bits 1|1.5|2   bity stopu (domyślnie 1)

Oczekiwany format ramki (domyślnie jak w oknie programu Tovik):
  --start XX|off        znacznik startu, bajt szesnastkowo (domyślnie 02)
  --address XX|off      adres tego wyświetlacza, 00-FF (domyślnie 00)
  --address XX-YY       łańcuch wyświetlaczy, po jednym na każdy adres od XX do YY
  --dot on|off          bajt położenia kropki (domyślnie on)
  --attribute on|off    bajt atrybutu (domyślnie on)
  --end XX|crlf         znacznik końca: bajt szesnastkowo albo CR LF (domyślnie 03)

Wyjście:
  --answer              odpowiadaj na każdą przyjętą ramkę bajtem ACK (06)
  --print               wypisuj na standardowe wyjście nazwę linii i każdą ramkę (UTF-8)
  --no-window           bez okna (nie potrzebuje ekranu)
  --version             wypisz wersję programu
  --help                ten opis
)";
}

}  // namespace display
