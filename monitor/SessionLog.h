// The terminal's records, also written to the session's file and the received bytes to a file of
// their own while the operator keeps them. The window's 300-line rule never touches the files.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "monitor/AppendFile.h"
#include "monitor/Records.h"

class SessionRecords final : public RecordSink {
 public:
  explicit SessionRecords(LineList& terminal) : terminal_(terminal) {}

  // What the first line of each start of logging tells after the date and time: the program's
  // version, the port and its settings (code page 1250).
  std::function<std::string()> DescribeSession;
  // Told after a file stopped by itself, with the port line's words (code page 1250).
  std::function<void(std::string_view words)> OnFileStopped;

  // Start appending to path (UTF-8); empty when started, else why not (UTF-8, for a message).
  // A file already being written is closed first.
  std::string StartLog(const std::string& path);
  void StopLog();
  bool Logging() const { return log_ != nullptr; }
  const std::string& LogPath() const { return logPath_; }

  // The received bytes alone, unformatted, as for StartLog.
  std::string StartCapture(const std::string& path);
  void StopCapture();
  bool Capturing() const { return capture_ != nullptr; }
  const std::string& CapturePath() const { return capturePath_; }

  void AddSent(std::int32_t counter, std::string_view notSent, std::string_view bytes) override;
  void AddReceived(bool lineError, std::string_view bytes) override;
  void AddPortLine(std::string_view words) override;
  void AddTestLine(std::string_view words) override;

 private:
  // Writes the lines a record gave the file's buffer, as one write.
  void WriteLog();
  void Fail(std::unique_ptr<AppendFile>& file, std::string& path, const char* what,
            const std::string& why);

  LineList& terminal_;
  std::unique_ptr<AppendFile> log_, capture_;
  std::string logPath_, capturePath_;
  // A record's lines in UTF-8, each ended as the system ends text lines.
  class Utf8Lines final : public LineList {
   public:
    void Add(std::string_view line) override;
    std::string text;
  } buffer_;
};

// The file name the chooser proposes: "tovik-2026-12-17-143000.log".
std::string ProposedLogName(const std::tm& moment);

// The received bytes' file beside a session's file: its name with ".bin" for its extension.
std::string CaptureNameFor(const std::string& logPath);
