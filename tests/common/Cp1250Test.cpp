// Code page 1250: every byte there and back, the characters the program's texts use, and what
// the code page lacks.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "common/Cp1250.h"
#include "common/Cp1250Literal.h"
#include "common/ErrnoWords.h"
#include "common/HexDigits.h"

namespace {

class EveryByte : public ::testing::TestWithParam<int> {};

TEST_P(EveryByte, RoundTrips) {
  const std::string byte(1, static_cast<char>(GetParam()));
  const std::u16string text = Utf16FromCp1250(byte);
  ASSERT_EQ(text.size(), 1u);
  EXPECT_EQ(Cp1250FromUtf16(text), byte);
  // "?" stands for lacking characters; only byte 3F itself may decode to it.
  EXPECT_EQ(text[0] == u'?', GetParam() == 0x3F);
  if (GetParam() < 0x80) {
    EXPECT_EQ(text[0], char16_t(GetParam()));
  }
}

std::string HexName(const ::testing::TestParamInfo<int>& info) {
  return HexByteText(uint8_t(info.param));
}

INSTANTIATE_TEST_SUITE_P(Bytes, EveryByte, ::testing::Range(0, 256), HexName);

struct Character {
  unsigned char byte;
  char16_t character;
};

class Characters : public ::testing::TestWithParam<Character> {};

TEST_P(Characters, MatchTheCodePage) {
  const Character c = GetParam();
  EXPECT_EQ(Utf16FromCp1250(std::string(1, static_cast<char>(c.byte))),
            std::u16string(1, c.character));
  EXPECT_EQ(Cp1250FromUtf16(std::u16string(1, c.character)),
            std::string(1, static_cast<char>(c.byte)));
}

// The Polish letters, the first and last of the high half, and the five bytes the code page
// leaves undefined, which stand for the C1 controls of the same number.
INSTANTIATE_TEST_SUITE_P(
    Table, Characters,
    ::testing::Values(
        Character{0xA5, u'Ą'}, Character{0xB9, u'ą'}, Character{0xC6, u'Ć'}, Character{0xE6, u'ć'},
        Character{0xCA, u'Ę'}, Character{0xEA, u'ę'}, Character{0xA3, u'Ł'}, Character{0xB3, u'ł'},
        Character{0xD1, u'Ń'}, Character{0xF1, u'ń'}, Character{0xD3, u'Ó'}, Character{0xF3, u'ó'},
        Character{0x8C, u'Ś'}, Character{0x9C, u'ś'}, Character{0x8F, u'Ź'}, Character{0x9F, u'ź'},
        Character{0xAF, u'Ż'}, Character{0xBF, u'ż'}, Character{0x80, u'€'}, Character{0xFF, u'˙'},
        Character{0xA0, u'\u00A0'}, Character{0x81, u'\u0081'}, Character{0x83, u'\u0083'},
        Character{0x88, u'\u0088'}, Character{0x90, u'\u0090'}, Character{0x98, u'\u0098'}));

TEST(Cp1250, LackingCharactersBecomeQuestionMarks) {
  EXPECT_EQ(Cp1250FromUtf16(u"a\u4E2Db"), "a?b");
  EXPECT_EQ(Cp1250FromUtf16(u"\u0100\u00E0\uFFFD"), "???");  // Ā, à, the replacement character
  // A character outside the BMP is one character, a lone surrogate one too.
  EXPECT_EQ(Cp1250FromUtf16(u"x\U0001F600y"), "x?y");
  EXPECT_EQ(Cp1250FromUtf16(std::u16string{u'x', char16_t(0xD83D), u'y', char16_t(0xDE00)}),
            "x?y?");
  EXPECT_EQ(Cp1250FromUtf16(std::u16string(1, char16_t(0xD83D))), "?");
}

TEST(Cp1250, ZeroBytesAndEmptyTextsStay) {
  EXPECT_EQ(Cp1250FromUtf16(std::u16string(u"a\0\u0142", 3)), std::string("a\0\xB3", 3));
  EXPECT_EQ(Utf16FromCp1250(std::string("\0\xB3", 2)), std::u16string(u"\0\u0142", 2));
  EXPECT_EQ(Cp1250FromUtf16(u""), "");
  EXPECT_EQ(Utf16FromCp1250(""), u"");
}

// The texts written in the source as UTF-8 come out as the run-time conversion makes them: every
// Polish letter, the quotes and the dashes the messages use.
TEST(Cp1250, LiteralsMadeWhenBuiltMatchTheConversion) {
  EXPECT_EQ(std::string("ąćęłńóśźż ĄĆĘŁŃÓŚŹŻ „x” – ..."_cp1250),
            Cp1250FromUtf16(u"ąćęłńóśźż ĄĆĘŁŃÓŚŹŻ „x” – ..."));
  EXPECT_EQ(std::string("urządzenie"_cp1250),
            "urz\xB9"
            "dzenie");
  EXPECT_EQ(std::string(""_cp1250), "");
  EXPECT_EQ(std::string("a"
                        "ł"_cp1250),
            "a\xB3");
}

// The system's errors in Polish, whatever the system's language; one it has no words for by
// its number.
TEST(Cp1250, SystemErrorsInPolish) {
  EXPECT_EQ(ErrnoWords(ENAMETOOLONG), "za długa nazwa pliku"_cp1250);
  EXPECT_EQ(ErrnoWords(ENOENT), "nie ma takiego pliku ani katalogu");
  EXPECT_EQ(ErrnoWords(EACCES), "brak dostępu"_cp1250);
  EXPECT_EQ(ErrnoWords(4095), "błąd systemu nr 4095"_cp1250);
}

}  // namespace

// Every byte through UTF-8 and back, in runs that mix ASCII and the upper half.
TEST(Cp1250Test, Utf8RoundTrip) {
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  std::string utf8 = "x";
  AppendUtf8FromCp1250(all + all, utf8);
  EXPECT_EQ(Cp1250FromUtf8(utf8), "x" + all + all);
  std::string polish;
  AppendUtf8FromCp1250("\xb3\xb9\x9c \xaf", polish);
  EXPECT_EQ(polish, "łąś Ż");
  // What code page 1250 lacks, and broken UTF-8, become "?".
  EXPECT_EQ(Cp1250FromUtf8("€ ☺ \xc5 a"), "\x80 ? ? a");
  EXPECT_EQ(Cp1250FromUtf8("\xf0\x9f\x98\x80!"), "?!");
}
