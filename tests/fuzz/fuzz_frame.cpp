// Frame assembly from arbitrary field texts.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzCheck.h"
#include "protocol/Frame.h"

using protocol::BinToHexByte;
using protocol::DecodeEscapes;
using protocol::FrameFields;
using protocol::FrameText;

namespace {

// The attribute byte counted another way: the last eight characters as bits.
unsigned AttributeByte(const std::string& bits) {
  unsigned v = 0;
  // Shorter texts are read whole; of ten characters the first two are skipped. Any character but
  // '0' counts as a one, so "1x0" runs 1, 3, 6.
  const std::size_t from = bits.size() > 8 ? bits.size() - 8 : 0;
  for (std::size_t i = from; i < bits.size(); ++i) v = v * 2 + (bits[i] != '0');
  return v;
}

bool IsUpperHex(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  FrameFields f;
  f.startOn = in.ConsumeBool();
  f.addressOn = in.ConsumeBool();
  f.dotOn = in.ConsumeBool();
  f.attributeOn = in.ConsumeBool();
  f.endOn = in.ConsumeBool();
  f.crlf = in.ConsumeBool();
  f.start = in.ConsumeRandomLengthString(16);
  f.address = in.ConsumeRandomLengthString(16);
  f.dot = in.ConsumeRandomLengthString(16);
  f.attribute = in.ConsumeRandomLengthString(32);
  f.end = in.ConsumeRandomLengthString(16);
  // Takes all the input that is left, so it stays last: a field drawn after it would come out
  // empty.
  f.data = in.ConsumeRemainingBytesAsString();

  const std::string attribute = BinToHexByte(f.attribute);
  // An empty attribute must stay empty, not become "00"; std::stoul below would also throw on it.
  if (f.attribute.empty()) {
    FUZZ_CHECK(attribute.empty());
  } else {
    FUZZ_CHECK(attribute.size() == 2 && IsUpperHex(attribute[0]) && IsUpperHex(attribute[1]));
    FUZZ_CHECK(std::stoul(attribute, nullptr, 16) == AttributeByte(f.attribute));
  }

  // The pieces stand in their order, each whole, nothing between them.
  const std::string text = FrameText(f);
  std::size_t at = 0;
  auto expect = [&](bool on, const std::string& piece) {
    if (!on) return;
    // A match lies wholly inside the text, so `at` never passes its end, where compare would
    // throw.
    FUZZ_CHECK(text.compare(at, piece.size(), piece) == 0);
    at += piece.size();
  };
  expect(f.startOn, "$" + f.start);
  expect(f.addressOn, f.address);
  expect(f.dotOn, f.dot);
  expect(f.attributeOn, attribute);
  expect(true, f.data);
  // With crlf set, f.end is ignored.
  expect(f.endOn, f.crlf ? "$0d$0a" : "$" + f.end);
  // Catches extra text after the last piece.
  FUZZ_CHECK(at == text.size());

  const std::string wire = DecodeEscapes(text);
  FUZZ_CHECK(wire.size() <= text.size());
  // An unfinished escape before the ending can't swallow it, since '$' is no hex digit: "$4$0d$0a"
  // gives "$4\r\n".
  if (f.endOn && f.crlf)
    FUZZ_CHECK(wire.size() >= 2 && wire.compare(wire.size() - 2, 2, "\r\n") == 0);
  // Only data standing alone can be compared: escapes may span pieces, as start "4" and address
  // "1" make "$41", one byte 'A'.
  if (!f.startOn && !f.addressOn && !f.dotOn && !f.attributeOn && !f.endOn)
    FUZZ_CHECK(wire == DecodeEscapes(f.data));
  return 0;
}
