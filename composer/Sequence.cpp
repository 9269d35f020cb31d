/*
 * Turns the text of a step file into SequenceStep values and back, and a step into the bytes it
 * sends. ReadSequence cuts the text into lines and passes each parsed step through StepProblem,
 * which can also check a single step. StepProblem and StepWire both use PacketBytes, which goes
 * from UTF-8 through UTF-16 to code page 1250. No state is shared, and the first bad line discards
 * the steps read before it.
 */
#include "composer/Sequence.h"

#include "common/Cp1250.h"
#include "common/IntegerText.h"
#include "protocol/Frame.h"

namespace {

// Strict UTF-8 to UTF-16: empty when the text is not UTF-8 (overlong forms, surrogates, cuts).
std::optional<std::u16string> Utf16FromUtf8(std::string_view text) {
  std::u16string out;
  for (std::size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    int more = 0;
    char32_t c = 0, min = 0;
    if (b < 0x80) {
      c = b;
    } else if ((b & 0xE0) == 0xC0) {
      more = 1, c = b & 0x1F, min = 0x80;
    } else if ((b & 0xF0) == 0xE0) {
      more = 2, c = b & 0x0F, min = 0x800;
    } else if ((b & 0xF8) == 0xF0) {
      more = 3, c = b & 0x07, min = 0x10000;
    } else {
      return std::nullopt;
    }
    // A sequence cut by the end of the text is refused here, before the loop below would index
    // past it.
    if (i + std::size_t(more) >= text.size() && more) return std::nullopt;
    for (int k = 1; k <= more; ++k) {
      const auto next = static_cast<unsigned char>(text[i + std::size_t(k)]);
      if ((next & 0xC0) != 0x80) return std::nullopt;
      c = (c << 6) | (next & 0x3F);
    }
    // min is the least value that needs this many bytes: C0 80 decodes to 0, below 0x80, and is
    // refused as overlong.
    if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return std::nullopt;
    if (c >= 0x10000) {
      // U+1F600 less 0x10000 is 0xF600: its upper bits 0x3D give D83D, its lower ten 0x200 give
      // DE00.
      out.push_back(char16_t(0xD800 + ((c - 0x10000) >> 10)));
      out.push_back(char16_t(0xDC00 + ((c - 0x10000) & 0x3FF)));
    } else {
      out.push_back(char16_t(c));
    }
    i += std::size_t(more) + 1;
  }
  return out;
}

// The step's packet in code page 1250; empty when a character has no place in it.
std::optional<std::string> PacketBytes(std::string_view packet) {
  const std::optional<std::u16string> text = Utf16FromUtf8(packet);
  if (!text) return std::nullopt;
  std::string bytes = Cp1250FromUtf16(*text);
  // Converting back finds a character the code page lacks: whatever replaced it differs from the
  // original.
  if (Utf16FromCp1250(bytes) != *text) return std::nullopt;
  return bytes;
}

}  // namespace

std::string StepProblem(const SequenceStep& step) {
  if (step.waitMs < 0 || step.waitMs > kMaxStepWaitMs)
    return "czas oczekiwania poza zakresem 0-" + std::to_string(kMaxStepWaitMs) + " ms";
  if (step.packet.empty()) return "brak pakietu po czasie oczekiwania";
  if (step.packet.find_first_of("\r\n") != std::string::npos)
    return "znak CR lub LF w pakiecie (zapisz go jako $0D lub $0A)";
  // Tested before PacketBytes, so that a refusal there can only mean a character outside the code
  // page.
  if (!Utf16FromUtf8(step.packet)) return "pakiet nie jest tekstem UTF-8";
  if (!PacketBytes(step.packet)) return "w pakiecie jest znak spoza strony kodowej 1250";
  return {};
}

std::string StepWire(const SequenceStep& step) {
  return protocol::DecodeEscapes(PacketBytes(step.packet).value_or(std::string()));
}

SequenceRead ReadSequence(std::string_view text) {
  SequenceRead read;
  // A byte order mark, as some Windows editors write one.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  std::size_t number = 0;
  auto refuse = [&](std::string why) {
    read.steps.clear();
    read.errorLine = number;
    read.error = std::move(why);
    return read;
  };
  while (!text.empty()) {
    ++number;
    const std::size_t lf = text.find('\n');
    std::string_view line = text.substr(0, lf);
    // Without a last LF the rest is taken whole; npos + 1 would be 0, and the loop would never
    // end.
    text.remove_prefix(lf == std::string_view::npos ? text.size() : lf + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.find_first_not_of(" \t") == std::string_view::npos || line.front() == '#') continue;
    const std::size_t digits = line.find_first_not_of("0123456789");
    if (digits == 0) return refuse("wiersz nie zaczyna się czasem oczekiwania w milisekundach");
    if (digits == std::string_view::npos) return refuse("brak pakietu po czasie oczekiwania");
    // Only one space separates: "500  A" gives the packet " A", its second space kept.
    if (line[digits] != ' ')
      return refuse("po czasie oczekiwania musi być jedna spacja, potem pakiet");
    SequenceStep step;
    // A number out of range, such as 3600001, becomes -1, which StepProblem refuses with the range
    // message.
    const std::optional<int64_t> wait = ReadInteger(line.substr(0, digits), {0, kMaxStepWaitMs});
    step.waitMs = wait.value_or(-1);
    step.packet = std::string(line.substr(digits + 1));
    if (std::string problem = StepProblem(step); !problem.empty()) return refuse(problem);
    read.steps.push_back(std::move(step));
  }
  return read;
}

std::string SequenceText(const std::vector<SequenceStep>& steps) {
  std::string text =
      "# Sekwencja programu Tovik: w każdym wierszu czas oczekiwania po pakiecie (ms), spacja i "
      "pakiet ($xy: bajt szesnastkowo)\n";
  for (const SequenceStep& step : steps)
    text += std::to_string(step.waitMs) + " " + step.packet + "\n";
  return text;
}
