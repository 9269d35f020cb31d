#include "serial/core/ParityMarks.h"

namespace serial {

size_t ParityMarkDecoder::Decode(std::string_view raw, std::string& out) {
  const Replacement r = replacement_.load();
  size_t marked = 0;
  size_t i = 0;
  while (i < raw.size()) {
    if (state_ == kPlain) {
      // Copy the run up to the next mark in one go.
      size_t ff = raw.find('\xFF', i);
      size_t end = ff == std::string_view::npos ? raw.size() : ff;
      out.append(raw.data() + i, end - i);
      i = end;
      if (ff != std::string_view::npos) {
        state_ = kAfterFF;
        ++i;
      }
      continue;
    }
    char c = raw[i++];
    if (state_ == kAfterFF) {
      if (c == '\0') {
        state_ = kAfterFF00;
      } else {
        // "\377\377" is one 0xFF; anything else cannot follow a mark: keep both bytes.
        if (c != '\xFF') out.push_back('\xFF');
        out.push_back(c);
        state_ = kPlain;
      }
    } else {
      out.push_back(r.on ? r.with : c);
      ++marked;
      state_ = kPlain;
    }
  }
  return marked;
}

}  // namespace serial
