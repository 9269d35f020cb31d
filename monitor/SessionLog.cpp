/*
 * Sends each record to the terminal's list and then, while a log is open, through buffer_ as UTF-8
 * to the file in one write; received bytes also go raw to the capture file. Starts, stops and
 * failures of the files are told through AddPortLine, so they reach the terminal and a log open at
 * that moment. buffer_ is shared by all of this: each use clears it first and writes it out before
 * anything else fills it.
 */
#include "monitor/SessionLog.h"

#include <ctime>

#include "common/Cp1250.h"
#include "monitor/Headers.h"

void SessionRecords::Utf8Lines::Add(std::string_view line) {
  AppendUtf8FromCp1250(line, text);
  text += TextLineEnd();
}

std::string SessionRecords::StartLog(const std::string& path) {
  StopLog();
  std::string why;
  std::unique_ptr<AppendFile> file = AppendFile::Open(path, why);
  if (!file) return why;
  const LocalStamp now = LocalNowMs();
  buffer_.text.clear();
  buffer_.Add(Formatted("Zapis od %d.%m.%Y %H:%M:%S", now.moment, now.ms) + " : " +
              (DescribeSession ? DescribeSession() : std::string()));
  // log_ is set only after the opening line is written: on failure the local file closes here and
  // no log runs, as StopLog has already ended the previous one.
  if (!file->Append(buffer_.text, why)) return why;
  log_ = std::move(file);
  logPath_ = path;
  AddPortLine(Cp1250FromUtf8("zapis do pliku " + path));
  return {};
}

void SessionRecords::StopLog() {
  if (!log_) return;
  // Told while log_ is still open, so that the log itself ends with this line.
  AddPortLine(Cp1250FromUtf8("koniec zapisu do pliku " + logPath_));
  log_.reset();
  logPath_.clear();
}

std::string SessionRecords::StartCapture(const std::string& path) {
  StopCapture();
  std::string why;
  capture_ = AppendFile::Open(path, why);
  if (!capture_) return why;
  capturePath_ = path;
  AddPortLine(Cp1250FromUtf8("surowe bajty do pliku " + path));
  return {};
}

void SessionRecords::StopCapture() {
  if (!capture_) return;
  capture_.reset();
  AddPortLine(Cp1250FromUtf8("koniec zapisu surowych bajtów do pliku " + capturePath_));
  capturePath_.clear();
}

void SessionRecords::AddSent(std::int32_t counter, std::string_view notSent,
                             std::string_view bytes) {
  // One reading of the clock, so the file and the window agree to the second.
  const LocalStamp now = LocalNowMs();
  AddSentLines(terminal_, now.moment, -1, counter, notSent, bytes);
  if (!log_) return;
  buffer_.text.clear();
  AddSentLines(buffer_, now.moment, now.ms, counter, notSent, bytes);
  WriteLog();
}

void SessionRecords::AddReceived(bool lineError, std::string_view bytes) {
  const LocalStamp now = LocalNowMs();
  AddReceivedLines(terminal_, now.moment, -1, lineError, bytes);
  // The capture comes before the buffer is filled: on failure Fail calls AddPortLine, which uses
  // buffer_ for its own line.
  std::string why;
  if (capture_ && !capture_->Append(bytes, why))
    Fail(capture_, capturePath_, "zapis surowych bajtów przerwany: ", why);
  if (!log_) return;
  buffer_.text.clear();
  AddReceivedLines(buffer_, now.moment, now.ms, lineError, bytes);
  WriteLog();
}

void SessionRecords::AddPortLine(std::string_view words) {
  const LocalStamp now = LocalNowMs();
  AddPortLines(terminal_, now.moment, -1, words);
  if (!log_) return;
  buffer_.text.clear();
  AddPortLines(buffer_, now.moment, now.ms, words);
  WriteLog();
}

void SessionRecords::AddTestLine(std::string_view words) {
  const LocalStamp now = LocalNowMs();
  terminal_.Add(TestLine(now.moment, words));
  if (!log_) return;
  buffer_.text.clear();
  buffer_.Add(TestLine(now.moment, words, now.ms));
  WriteLog();
}

void SessionRecords::WriteLog() {
  std::string why;
  if (!log_->Append(buffer_.text, why)) Fail(log_, logPath_, "zapis do pliku przerwany: ", why);
}

void SessionRecords::Fail(std::unique_ptr<AppendFile>& file, std::string& path, const char* what,
                          const std::string& why) {
  // Closed before the port line goes out, or AddPortLine would write to the failed log again and
  // come back here. OnFileStopped comes last, when Logging() and Capturing() already tell the new
  // state.
  file.reset();
  const std::string words = Cp1250FromUtf8(what + why + " (" + path + ")");
  path.clear();
  AddPortLine(words);
  if (OnFileStopped) OnFileStopped(words);
}

std::string ProposedLogName(const std::tm& moment) {
  return Formatted("tovik-%Y-%m-%d-%H%M%S.log", moment);
}

std::string CaptureNameFor(const std::string& logPath) {
  const std::size_t slash = logPath.find_last_of("/\\");
  const std::size_t dot = logPath.rfind('.');
  // A dot counts only inside the last part of the path and not as its first character: "a/s.log"
  // gives "a/s.bin", but "a.b/c" gives "a.b/c.bin" and "a/.x" gives "a/.x.bin".
  const bool hasExtension =
      dot != std::string::npos && dot > 0 && (slash == std::string::npos || dot > slash + 1);
  return (hasExtension ? logPath.substr(0, dot) : logPath) + ".bin";
}
