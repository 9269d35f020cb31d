// The ten keys of the version block as the texts file spells them, each with the property it
// fills, and the four parts of the file version: shared by the tests of every way of reading.
#pragma once

#include <string>

#include "help/CEVersionInfo.h"

namespace verinfo_test {

using Property = std::string TCEVersionInfo::*;

struct KeyProperty {
  const char* key;
  Property property;
};

// The key's spelling differs from the property's in two places: "InternalName" and
// "LegalTrademarks".
inline const KeyProperty kKeys[] = {
    {"CompanyName", &TCEVersionInfo::CompanyName},
    {"FileDescription", &TCEVersionInfo::FileDescription},
    {"FileVersion", &TCEVersionInfo::FileVersion},
    {"InternalName", &TCEVersionInfo::Internalname},
    {"LegalCopyright", &TCEVersionInfo::LegalCopyright},
    {"LegalTrademarks", &TCEVersionInfo::LegalTradeMarks},
    {"OriginalFilename", &TCEVersionInfo::OriginalFilename},
    {"ProductName", &TCEVersionInfo::ProductName},
    {"ProductVersion", &TCEVersionInfo::ProductVersion},
    {"Comments", &TCEVersionInfo::Comments},
};

inline const Property kParts[] = {&TCEVersionInfo::MajorVersion, &TCEVersionInfo::MinorVersion,
                                  &TCEVersionInfo::Release, &TCEVersionInfo::Build};

}  // namespace verinfo_test
