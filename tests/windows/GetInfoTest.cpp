// TCEVersionInfo::GetInfo through the Windows version functions gives the same fourteen values
// as the ELF block made from the same key texts: the texts in code page 1250 and the file
// version in four parts. Run with a code page 1250 locale (LC_ALL=pl_PL.UTF-8 under Wine).
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "help/CEVersionInfo.h"
#include "tests/help/VersionKeys.h"
#include "tests/windows/VersionStringsFile.h"

namespace {

using verinfo_test::kKeys;
using verinfo_test::kParts;
using verinfo_test::Property;

class OwnResource : public ::testing::TestWithParam<verinfo_test::KeyProperty> {};

TEST_P(OwnResource, KeyReadsTheTextItWasMadeFrom) {
  ASSERT_EQ(GetACP(), 1250u) << "run with LC_ALL=pl_PL.UTF-8";
  const auto expected = verinfo_test::ReadVersionStrings(OWN_STRINGS);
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
