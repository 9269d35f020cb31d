// The session's file on Windows: a file in the user's documents folder, its lines ended with
// CR LF in UTF-8, appended to and never replaced; a folder and a device refused.
#include <gtest/gtest.h>
#include <shlobj.h>
#include <windows.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "monitor/SessionLog.h"

namespace {

class Lines : public LineList {
 public:
  void Add(std::string_view line) override { lines.emplace_back(line); }
  std::vector<std::string> lines;
};

std::string Documents() {
  PWSTR wide = nullptr;
  if (SHGetKnownFolderPath(FOLDERID_Documents, 0, nullptr, &wide) != S_OK) return {};
  const int n = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
  std::string path(std::size_t(n > 0 ? n - 1 : 0), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide, -1, path.data(), n, nullptr, nullptr);
  CoTaskMemFree(wide);
  return path;
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

TEST(SessionLog, DocumentsFolderCrLfAppended) {
  const std::string folder = Documents();
  ASSERT_FALSE(folder.empty());
  CreateDirectoryA(folder.c_str(), nullptr);
  const std::string path =
      folder + "\\tovik-test-" + std::to_string(GetCurrentProcessId()) + ".log";
  DeleteFileA(path.c_str());
  Lines terminal;
  SessionRecords records(terminal);
  ASSERT_EQ(records.StartLog(path), "");
  records.AddSent(1, "", "1234");
  records.AddPortLine("\xb3\xb9\x9c");  // code page 1250 "łąś"
  records.StopLog();
  const std::string once = ReadAll(path);
  const std::size_t shown = terminal.lines.size();
  ASSERT_EQ(records.StartLog(path), "");
  records.StopLog();
  const std::string twice = ReadAll(path);
  DeleteFileA(path.c_str());

  EXPECT_EQ(once.rfind("Zapis od ", 0), 0u);
  EXPECT_NE(once.find("\xc5\x82\xc4\x85\xc5\x9b\r\n"), std::string::npos);  // UTF-8 "łąś"
  // Every line ends with CR LF, and no LF goes alone.
  std::size_t lf = 0, crlf = 0;
  for (std::size_t i = 0; i < once.size(); ++i)
    if (once[i] == '\n') {
      ++lf;
      crlf += i > 0 && once[i - 1] == '\r' ? 1 : 0;
    }
  EXPECT_EQ(lf, crlf);
  // The terminal's lines, after the file's own first line.
  EXPECT_EQ(lf, shown + 1);
  EXPECT_EQ(twice.rfind(once, 0), 0u);
}

TEST(SessionLog, FolderAndDeviceRefused) {
  Lines terminal;
  SessionRecords records(terminal);
  char temp[MAX_PATH];
  ASSERT_GT(GetTempPathA(MAX_PATH, temp), 0u);
  EXPECT_NE(records.StartLog(temp), "");
  EXPECT_NE(records.StartLog("NUL"), "");
  EXPECT_NE(records.StartLog(std::string(temp) + "\\no-such-folder\\x.log"), "");
  EXPECT_FALSE(records.Logging());
  EXPECT_TRUE(terminal.lines.empty());
}

TEST(SessionLog, CaptureBesideTheLog) {
  EXPECT_EQ(CaptureNameFor("C:\\Users\\jan\\Documents\\tovik-2026-12-17-143000.log"),
            "C:\\Users\\jan\\Documents\\tovik-2026-12-17-143000.bin");
}
