// Resolves the marks a POSIX tty puts in the byte stream with PARMRK: "\377\377" is a 0xFF
// byte, "\377\0" + c is the byte c received with a parity or framing error (or a break, c 0).
// Marks may be split across reads, so the decoder keeps what it has seen of one.
#pragma once

#include <string>
#include <string_view>

namespace serial {

class ParityMarkDecoder {
 public:
  // With replace, a byte received with an error becomes replacement; else it is kept as it came.
  void SetReplacement(bool replace, char replacement) {
    replace_ = replace;
    replacement_ = replacement;
  }
  // Appends the resolved bytes of raw to out; returns how many bytes carried an error mark.
  size_t Decode(std::string_view raw, std::string& out);
  void Reset() { state_ = kPlain; }

 private:
  enum State { kPlain, kAfterFF, kAfterFF00 } state_ = kPlain;
  bool replace_ = false;
  char replacement_ = 0;
};

}  // namespace serial
