// The version resource through the Windows version functions, against the texts it was made
// from: the same values the ELF reader gives for the same block. Run with a code page 1250
// locale (run.sh sets LC_ALL=pl_PL.UTF-8, so Wine's ANSI code page is 1250).
#include <gtest/gtest.h>
#include <windows.h>

#include "help/VersionSource.h"
#include "tests/windows/VersionStringsFile.h"

namespace {

TEST(VersionResource, GivesTheTextsItWasMadeFrom) {
  ASSERT_EQ(GetACP(), 1250u) << "run with LC_ALL=pl_PL.UTF-8";
  auto expected = verinfo_test::ReadVersionStrings(SAMPLE_STRINGS);
  ASSERT_EQ(expected.size(), 10u);
  verinfo::VersionSource source;
  ASSERT_TRUE(source.Load(SAMPLE_EXE));
  auto t = source.Translation();
  ASSERT_TRUE(t);
  EXPECT_EQ(t->language, 0x0415);
  EXPECT_EQ(t->codePage, 0x04E2);
  for (const auto& [key, value] : expected) {
    // The table is looked up as "%.4x%.4x" makes its name: lower case.
    auto got = source.String("\\StringFileInfo\\041504e2\\" + key);
    ASSERT_TRUE(got) << key;
    EXPECT_EQ(*got, value) << key;
  }
  EXPECT_EQ(expected["FileVersion"], VERSION_TEXT);
  EXPECT_EQ(expected["OriginalFilename"], "windows_version_sample.exe");
  EXPECT_NE(expected["FileDescription"].find('\xB3'), std::string::npos);  // "ł" in 1250
}

TEST(VersionResource, KeysMatchWithoutRegardToLetterCase) {
  verinfo::VersionSource source;
  ASSERT_TRUE(source.Load(SAMPLE_EXE));
  EXPECT_EQ(source.String("\\STRINGFILEINFO\\041504E2\\LegalTradeMarks"), std::string());
  EXPECT_EQ(source.String("\\stringfileinfo\\041504e2\\fileversion"), VERSION_TEXT);
  EXPECT_FALSE(source.String("\\StringFileInfo\\041504e2\\NoSuchKey"));
  EXPECT_FALSE(source.String("\\StringFileInfo\\040904b0\\FileVersion"));
}

TEST(VersionResource, FileWithoutOneOrMissingLoadsNothing) {
  verinfo::VersionSource source;
  EXPECT_FALSE(source.Load(PLAIN_EXE));
  EXPECT_FALSE(source.Translation());
  EXPECT_FALSE(source.Load("Z:/nonexistent/tovik.exe"));
  EXPECT_FALSE(source.String("\\StringFileInfo\\041504e2\\FileVersion"));
}

TEST(VersionResource, OwnExecutableIsThisProgram) {
  std::string own = verinfo::OwnExecutablePath();
  ASSERT_GE(own.size(), 4u);
  EXPECT_EQ(own.substr(own.size() - 25), "windows_version_tests.exe");
}

}  // namespace
