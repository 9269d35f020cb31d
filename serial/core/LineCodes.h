// The codes that the parity, stop-bit and flow-control settings hold, named once for the
// component, its back ends and its users, each beside the one table of its texts. A code is
// whatever the setting holds: one outside the named ones is kept, loaded and saved as it is.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace serial {

// ParityType.
enum class Parity : uint8_t { kNone = 0, kOdd = 1, kEven = 2, kMark = 3, kSpace = 4 };

// StopBits.
enum class StopBits : uint8_t { kOne = 0, kOneAndHalf = 1, kTwo = 2 };

// FlowControl: a set of bits of the Windows DCB flag word (fBinary is bit 0). DTR and RTS
// control are two-bit fields: a handshake when the field holds 2.
class Flow {
 public:
  constexpr Flow() = default;
  constexpr explicit Flow(int32_t bits) : bits_(bits) {}
  constexpr int32_t Bits() const { return bits_; }

  constexpr Flow operator|(Flow other) const { return Flow(bits_ | other.bits_); }
  constexpr Flow operator&(Flow other) const { return Flow(bits_ & other.bits_); }
  // Whether any bit of part is set.
  constexpr bool Any(Flow part) const { return (bits_ & part.bits_) != 0; }
  // Whether the RTS or DTR field makes that line a handshake line, which the driver then
  // drives itself; "enable" and "toggle" are not the handshake.
  constexpr bool RtsHandshake() const;
  constexpr bool DtrHandshake() const;
  friend constexpr bool operator==(Flow, Flow) = default;

  static const Flow kOutxCts, kOutxDsr, kDtrControl, kDtrHandshake, kTxContinueOnXoff, kOutX, kInX,
      kRtsControl, kRtsHandshake;
  // The four kinds of flow control the settings dialog offers.
  static const Flow kNone, kXonXoff, kRtsCts, kDsrDtr;

 private:
  int32_t bits_ = 0;
};

inline constexpr Flow Flow::kOutxCts{0x0004};
inline constexpr Flow Flow::kOutxDsr{0x0008};
inline constexpr Flow Flow::kDtrControl{0x0030};
inline constexpr Flow Flow::kDtrHandshake{0x0020};
inline constexpr Flow Flow::kTxContinueOnXoff{0x0080};
inline constexpr Flow Flow::kOutX{0x0100};
inline constexpr Flow Flow::kInX{0x0200};
inline constexpr Flow Flow::kRtsControl{0x3000};
inline constexpr Flow Flow::kRtsHandshake{0x2000};
inline constexpr Flow Flow::kNone{};
inline constexpr Flow Flow::kXonXoff = kOutX | kInX | kTxContinueOnXoff;
inline constexpr Flow Flow::kRtsCts = kRtsHandshake | kOutxCts;
inline constexpr Flow Flow::kDsrDtr = kDtrHandshake | kOutxDsr;

constexpr bool Flow::RtsHandshake() const {
  return (*this & kRtsControl) == kRtsHandshake;
}
constexpr bool Flow::DtrHandshake() const {
  return (*this & kDtrControl) == kDtrHandshake;
}

// The texts of the named codes: the short form's ("8N1", "RTS/CTS"; none for no flow control),
// the word a command line takes for parity, and the item of the settings dialog's list that
// stands for the code.
struct ParityName {
  Parity code;
  char letter;
  std::string_view word;
  std::string_view item;
};
inline constexpr std::array<ParityName, 5> kParityNames = {
    {{Parity::kNone, 'N', "none", "None (*)"},
     {Parity::kOdd, 'O', "odd", "Odd"},
     {Parity::kEven, 'E', "even", "Even"},
     {Parity::kMark, 'M', "mark", "Mark"},
     {Parity::kSpace, 'S', "space", "Space"}}};

struct StopBitsName {
  StopBits code;
  std::string_view text;
  std::string_view item;
};
inline constexpr std::array<StopBitsName, 3> kStopBitsNames = {
    {{StopBits::kOne, "1", "1 Bit (*)"},
     {StopBits::kOneAndHalf, "1.5", "1,5 Bits"},
     {StopBits::kTwo, "2", "2 Bits"}}};

struct FlowName {
  Flow code;
  std::string_view text;
  std::string_view item;
};
inline constexpr std::array<FlowName, 4> kFlowNames = {{{Flow::kNone, "", "None (*)"},
                                                        {Flow::kXonXoff, "XON/XOFF", "XOn-XOff"},
                                                        {Flow::kRtsCts, "RTS/CTS", "RTS-CTS"},
                                                        {Flow::kDsrDtr, "DSR/DTR", "DSR-DTR"}}};

// The entry of a table above for code; null for a code outside the named ones.
template <class Name, std::size_t N, class Code>
constexpr const Name* NameOf(const std::array<Name, N>& names, Code code) {
  for (const Name& name : names)
    if (name.code == code) return &name;
  return nullptr;
}

}  // namespace serial
