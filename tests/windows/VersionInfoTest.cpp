// The version resource through the Windows version functions, against the texts it was made
// from: the same values the ELF reader gives for the same block. Run with a code page 1250
// locale (run.sh sets LC_ALL=pl_PL.UTF-8, so Wine's ANSI code page is 1250).
#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>
#include <map>

#include "help/VersionSource.h"

namespace {

std::string Cp1250(const std::string& utf8) {
  int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0);
  std::wstring wide(size_t(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), wide.data(), n);
  int m = WideCharToMultiByte(1250, 0, wide.data(), n, nullptr, 0, nullptr, nullptr);
  std::string out(size_t(m), '\0');
  WideCharToMultiByte(1250, 0, wide.data(), n, out.data(), m, nullptr, nullptr);
  return out;
}

// Key -> value in code page 1250, as the sample's resource was made.
std::map<std::string, std::string> SampleStrings() {
  std::map<std::string, std::string> out;
  std::ifstream in(SAMPLE_STRINGS);
  for (std::string line; std::getline(in, line);) {
    size_t eq = line.find('=');
    if (line.empty() || line[0] == '#' || eq == std::string::npos) continue;
    out[line.substr(0, eq)] = Cp1250(line.substr(eq + 1));
  }
  return out;
}

TEST(VersionResource, GivesTheTextsItWasMadeFrom) {
  ASSERT_EQ(GetACP(), 1250u) << "run with LC_ALL=pl_PL.UTF-8";
  auto expected = SampleStrings();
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
