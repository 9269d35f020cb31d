/*
 * Turns frames into text in two forms: a single key=value line for standard output and one or more
 * Polish lines for the window's log. FrameLog stores the frames themselves and builds the log text
 * on request, working out each face again from its frame.
 */
#include "display/FrameLog.h"

#include "common/Cp1250.h"
#include "common/HexDigits.h"

namespace display {

namespace {

// Two dashes mark a field the frame does not have, as distinct from one holding 00.
std::string Hex(const std::optional<uint8_t>& v) {
  if (!v) return "--";
  return HexByteText(*v);
}

std::string Fields(const protocol::ReadFrame& f) {
  return "adres " + Hex(f.address) + "  kropka " + Hex(f.dots) + "  atrybut " + Hex(f.attribute) +
         "  dane \"" + DataText(f.data) + "\"";
}

std::string Times(std::size_t times) {
  return times > 1 ? " (x" + std::to_string(times) + ")" : "";
}

}  // namespace

// The repeat count is printed only for rejections. A face both dark and blinking is reported as
// dark.
std::string PrintLine(const protocol::ReadFrame& frame, const Face& face, std::size_t times) {
  if (!frame.Taken()) return "rejected: " + protocol::RejectionText(frame) + Times(times);
  // The digits shown are those the frame set, even while the face is dark.
  const char* lit = face.look.dark ? " face=dark" : face.look.blinking ? " face=blinking" : "";
  return "address=" + Hex(frame.address) + " dots=" + Hex(frame.dots) +
         " attribute=" + Hex(frame.attribute) + " shown=\"" + face.shown + "\"" + lit;
}

std::string DataText(const std::string& bytes) {
  std::string text;
  text.reserve(bytes.size());
  for (char c : bytes) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F) {
      text += '$' + HexByteText(u);
    } else if (u < 0x80) {
      text += c;
    } else {
      // Every character of the code page lies below U+10000: two or three bytes of UTF-8.
      const char16_t ch = Utf16FromCp1250(std::string_view(&c, 1))[0];
      // B3h is U+0142 and becomes the two bytes C5 82; 80h is U+20AC and becomes the three bytes
      // E2 82 AC. The last byte is formed alike in both cases.
      if (ch < 0x800) {
        text += static_cast<char>(0xC0 | (ch >> 6));
      } else {
        text += static_cast<char>(0xE0 | (ch >> 12));
        text += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
      }
      text += static_cast<char>(0x80 | (ch & 0x3F));
    }
  }
  return text;
}

std::deque<std::string> LogLines(const std::string& time, const protocol::ReadFrame& frame,
                                 const Face& face, std::size_t times) {
  std::deque<std::string> lines;
  if (frame.Taken()) {
    lines.push_back(time + "  " + Fields(frame));
    for (const std::string& note : face.notes) lines.push_back(time + "    uwaga: " + note);
    return lines;
  }
  // Only this rejection adds the frame's fields to its line.
  const bool headerRead = frame.rejection == protocol::Rejection::OtherAddress;
  lines.push_back(time + "  odrzucona: " + protocol::RejectionText(frame) + Times(times) +
                  (headerRead ? "  (" + Fields(frame) + ")" : ""));
  return lines;
}

void FrameLog::Add(const std::string& time, protocol::ReadFrame frame, std::size_t times) {
  entries_.push_back({time, std::move(frame), times});
  if (entries_.size() > kMaxLines) entries_.pop_front();
  // Counts on even when an old entry is dropped; the number of entries stops changing once the log
  // is full.
  ++version_;
}

// Walks from the newest line back and stops at the limit, so with two lines per frame only the
// newest 250 frames are formatted. A frame cut by the limit loses its first lines, not its last.
std::deque<std::string> FrameLog::Lines() const {
  std::deque<std::string> lines;
  for (auto entry = entries_.rbegin(); entry != entries_.rend() && lines.size() < kMaxLines;
       ++entry) {
    // LogLines does not read the face of a rejected frame, so an empty one will do.
    const Face face = entry->frame.Taken() ? FaceFor(entry->frame) : Face{};
    std::deque<std::string> own = LogLines(entry->time, entry->frame, face, entry->times);
    for (auto line = own.rbegin(); line != own.rend() && lines.size() < kMaxLines; ++line)
      lines.push_front(std::move(*line));
  }
  return lines;
}

}  // namespace display
