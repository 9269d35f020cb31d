// The standard string entries of a file's version block, and its file version in four parts.
#pragma once

#include <string>
#include <string_view>

// What a property holds when the file has no such value.
inline constexpr std::string_view kInfoNotAvailable = "<info not available>";

struct FileVersionParts {
  std::string MajorVersion;
  std::string MinorVersion;
  std::string Release;
  std::string Build;
};

// Splits at "." (or at "," when there is no "."), nothing trimmed; the last part takes the rest.
FileVersionParts SplitFileVersion(std::string_view fileVersion);

class TCEVersionInfo {
 public:
  // Reads the running program's own executable.
  TCEVersionInfo();

  // Sets all fourteen properties from the named file; a value the file lacks, or every value of
  // a file without a version block or that cannot be read, is kInfoNotAvailable.
  void GetInfo(const std::string& fileName);

  std::string CompanyName;
  std::string FileDescription;
  std::string FileVersion;
  std::string Internalname;
  std::string LegalCopyright;
  std::string LegalTradeMarks;
  std::string OriginalFilename;
  std::string ProductName;
  std::string ProductVersion;
  std::string Comments;
  std::string MajorVersion;
  std::string MinorVersion;
  std::string Release;
  std::string Build;
};
