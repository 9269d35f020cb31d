// A byte as two hexadecimal digits and back.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <string>

#include "common/HexDigits.h"

namespace {

class EachByte : public ::testing::TestWithParam<int> {};

// snprintf gives an independent reference: byte 10 prints as "0A", which must also read back as
// "0a".
TEST_P(EachByte, WritesTwoUpperCaseDigitsAndReadsThemBackInEitherCase) {
  const auto byte = uint8_t(GetParam());
  // Room for two digits and the terminating zero.
  char printed[3];
  std::snprintf(printed, sizeof printed, "%02X", unsigned(byte));
  EXPECT_EQ(HexByteText(byte), printed);
  EXPECT_EQ(HexByteValue(printed), byte);
  std::string lower = printed;
  for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
  EXPECT_EQ(HexByteValue(lower), byte);
}

INSTANTIATE_TEST_SUITE_P(Bytes, EachByte, ::testing::Range(0, 256),
                         [](const ::testing::TestParamInfo<int>& info) {
                           // gtest accepts only letters, digits and underscores in these names,
                           // and each may occur once; the two digits meet both rules.
                           return HexByteText(uint8_t(info.param));
                         });

class NotAByte : public ::testing::TestWithParam<const char*> {};

TEST_P(NotAByte, ReadsAsNothing) {
  EXPECT_EQ(HexByteValue(GetParam()), std::nullopt);
}

// The last four, with G and g, sit right beside the digit ranges in ASCII: "/" before 0, ":" after
// 9, "@" before A.
INSTANTIATE_TEST_SUITE_P(Texts, NotAByte,
                         ::testing::Values("", "0", "000", "0G", "G0", " 0", "0 ", "-1", "+1", "0x",
                                           "$1", "g0", "/0", ":0", "@0", "`0"));

}  // namespace
