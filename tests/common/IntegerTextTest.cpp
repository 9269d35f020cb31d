// The integer text reader over the ranges its callers give it.
#include <gtest/gtest.h>

#include <cstdint>

#include "common/IntegerText.h"

namespace {

struct Case {
  const char* text;
  IntegerRange range;
  // nullopt when the reader must refuse the text.
  std::optional<int64_t> value;
};

// gtest finds this function by the argument's type and uses it to show a failing case as readable
// text instead of raw bytes.
void PrintTo(const Case& c, std::ostream* out) {
  *out << '"' << c.text << "\" in [" << c.range.min << ", " << c.range.max << "]"
       << (c.range.hexIsPattern ? " as a pattern" : "");
}

class Reads : public ::testing::TestWithParam<Case> {};

// Comparing optionals checks both outcomes at once: a refused text must give nullopt, and an
// accepted one exactly the expected number.
TEST_P(Reads, ItsValueOrNothing) {
  const Case& c = GetParam();
  EXPECT_EQ(ReadInteger(c.text, c.range), c.value);
}

constexpr IntegerRange kU8 = RangeOf<uint8_t>();
constexpr IntegerRange kU32 = RangeOf<uint32_t>();
constexpr IntegerRange kI32 = RangeOf<int32_t>();
constexpr IntegerRange kI64 = RangeOf<int64_t>();
constexpr std::nullopt_t kNone = std::nullopt;

// The same digits can pass or fail by range: $FFFFFFFF is 4294967295, so it fits kU32 and is too
// large for kI32, while kInt32Pattern takes its 32 bits as -1. A minus then negates that result,
// so -$FFFFFFFF gives 1. Negating INT32_MIN has no 32-bit result, and -$80000000 is expected to
// stay INT32_MIN. "96OO" ends in two letters O, not zeros.
INSTANTIATE_TEST_SUITE_P(
    Table, Reads,
    ::testing::Values(
        // The forms.
        Case{"0", kU8, 0}, Case{"   42", kU8, 42}, Case{"+7", kU8, 7}, Case{"-0", kU8, 0},
        Case{"0007", kU8, 7}, Case{"$ff", kU8, 255}, Case{"0x1A", kU8, 26}, Case{"0X1a", kU8, 26},
        Case{"$000000001", kI32, 1}, Case{"-$10", kI32, -16}, Case{"", kU8, kNone},
        Case{"  ", kU8, kNone}, Case{"-", kU8, kNone}, Case{"$", kU8, kNone},
        Case{"0x", kU8, kNone}, Case{"12 ", kU8, kNone}, Case{"- 5", kI32, kNone},
        Case{"--1", kI32, kNone}, Case{"\t1", kU8, kNone}, Case{"$G1", kU8, kNone},
        Case{"1.5", kU8, kNone}, Case{"96OO", kU32, kNone},
        // The range's edges.
        Case{"255", kU8, 255}, Case{"256", kU8, kNone}, Case{"-1", kU8, kNone},
        Case{"$100", kU8, kNone}, Case{"4294967295", kU32, 4294967295},
        Case{"$FFFFFFFF", kU32, 4294967295}, Case{"4294967296", kU32, kNone},
        Case{"-2147483648", kI32, INT32_MIN}, Case{"-2147483649", kI32, kNone},
        Case{"2147483648", kI32, kNone}, Case{"$FFFFFFFF", kI32, kNone},
        Case{"9223372036854775807", kI64, INT64_MAX}, Case{"-9223372036854775808", kI64, INT64_MIN},
        Case{"9223372036854775808", kI64, kNone}, Case{"$FFFFFFFFFFFFFFFF", kI64, kNone},
        Case{"99999999999999999999", kI64, kNone}, Case{"$10000000000000000000", kI64, kNone},
        // Hexadecimal digits as a 32-bit pattern; decimal digits keep their magnitude.
        Case{"$FFFFFFFF", kInt32Pattern, -1}, Case{"$80000000", kInt32Pattern, INT32_MIN},
        Case{"$7FFFFFFF", kInt32Pattern, INT32_MAX}, Case{"-$1", kInt32Pattern, -1},
        Case{"-$80000000", kInt32Pattern, INT32_MIN}, Case{"-$FFFFFFFF", kInt32Pattern, 1},
        Case{"$100000000", kInt32Pattern, kNone}, Case{"4294967295", kInt32Pattern, kNone}));

}  // namespace
