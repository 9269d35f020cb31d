// TCEVersionInfo::GetInfo through the Windows version functions gives the same fourteen values
// as the ELF block made from the same key texts: the texts in code page 1250 and the file
// version in four parts. Run with a code page 1250 locale (LC_ALL=pl_PL.UTF-8 under Wine).
#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>
#include <map>
#include <string>

#include "help/CEVersionInfo.h"
#include "tests/help/VersionKeys.h"

namespace {

std::string Cp1250(const std::string& utf8) {
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0);
  std::wstring wide(size_t(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), wide.data(), n);
  const int m = WideCharToMultiByte(1250, 0, wide.data(), n, nullptr, 0, nullptr, nullptr);
  std::string out(size_t(m), '\0');
  WideCharToMultiByte(1250, 0, wide.data(), n, out.data(), m, nullptr, nullptr);
  return out;
}

// Key -> value in code page 1250, as this program's own resource was made.
std::map<std::string, std::string> OwnStrings() {
  std::map<std::string, std::string> out;
  std::ifstream in(OWN_STRINGS);
  for (std::string line; std::getline(in, line);) {
    const size_t eq = line.find('=');
    if (line.empty() || line[0] == '#' || eq == std::string::npos) continue;
    out[line.substr(0, eq)] = Cp1250(line.substr(eq + 1));
  }
  return out;
}

using verinfo_test::kKeys;
using verinfo_test::kParts;
using verinfo_test::Property;

class OwnResource : public ::testing::TestWithParam<verinfo_test::KeyProperty> {};

TEST_P(OwnResource, KeyReadsTheTextItWasMadeFrom) {
  ASSERT_EQ(GetACP(), 1250u) << "run with LC_ALL=pl_PL.UTF-8";
  const auto expected = OwnStrings();
  ASSERT_EQ(expected.count(GetParam().key), 1u) << GetParam().key;
  const TCEVersionInfo own;
  EXPECT_EQ(own.*GetParam().property, expected.at(GetParam().key));
}

INSTANTIATE_TEST_SUITE_P(TenKeys, OwnResource, ::testing::ValuesIn(kKeys),
                         [](const auto& info) { return std::string(info.param.key); });

TEST(OwnResourceValues, AreThisBuildsVersionAndNames) {
  const TCEVersionInfo own;
  EXPECT_EQ(own.FileVersion, VERSION_TEXT);
  EXPECT_EQ(own.OriginalFilename, "windows_versioninfo_tests.exe");
  EXPECT_EQ(own.MajorVersion, VERSION_MAJOR);
  EXPECT_EQ(own.MinorVersion, VERSION_MINOR);
  EXPECT_EQ(own.Release, VERSION_PATCH);
  EXPECT_EQ(own.Build, VERSION_TWEAK);
  EXPECT_EQ(own.Internalname, "");
  EXPECT_EQ(own.LegalTradeMarks, "");
  EXPECT_NE(own.FileDescription.find('\xB3'), std::string::npos);  // "ł" in 1250
}

// A reading of a file without a resource must leave nothing of the previous reading.
class NoResource : public ::testing::TestWithParam<const char*> {};

TEST_P(NoResource, EveryPropertyIsNotAvailable) {
  TCEVersionInfo info;
  ASSERT_EQ(info.FileVersion, VERSION_TEXT);
  info.GetInfo(GetParam());
  for (const auto& k : kKeys) EXPECT_EQ(info.*k.property, kInfoNotAvailable) << k.key;
  for (Property p : kParts) EXPECT_EQ(info.*p, kInfoNotAvailable);
}

INSTANTIATE_TEST_SUITE_P(Files, NoResource,
                         ::testing::Values(PLAIN_EXE, OWN_STRINGS, "Z:/nonexistent/tovik.exe", ""));

}  // namespace
