// Resolves the marks a POSIX tty puts in the byte stream with PARMRK: "\377\377" is a 0xFF
// byte, "\377\0" + c is the byte c received with a parity or framing error (or a break, c 0).
// Marks may be split across reads, so the decoder keeps what it has seen of one.
#pragma once

#include <atomic>
#include <string>
#include <string_view>

namespace serial {

class ParityMarkDecoder {
 public:
  // With replace, a byte received with an error becomes replacement; else it is kept as it came.
  // May be called while another thread decodes: the pair is one value, taken whole by a decode.
  void SetReplacement(bool replace, char replacement) {
    replacement_.store({replace, replacement});
  }
  // Appends the resolved bytes of raw to out; returns how many bytes carried an error mark.
  size_t Decode(std::string_view raw, std::string& out);
  void Reset() { state_ = kPlain; }

 private:
  // Aligned as its size, so that every compiler keeps the atomic inline (lock-free, no libatomic).
  struct alignas(2) Replacement {
    bool on = false;
    char with = 0;
  };
  static_assert(std::atomic<Replacement>::is_always_lock_free);

  enum State { kPlain, kAfterFF, kAfterFF00 } state_ = kPlain;
  std::atomic<Replacement> replacement_{};
};

}  // namespace serial
