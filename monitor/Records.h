// What the terminal is to the main window: where each packet record and port line goes.
#pragma once

#include <cstdint>
#include <ctime>
#include <string_view>

#include "monitor/LineList.h"

// A packet record is a header line stamped with the local time, then the dump lines of its
// bytes; a port line is one line of its own. Each goes in whole, in the order they come.
class RecordSink {
 public:
  virtual ~RecordSink() = default;
  // notSent: what the header adds when the bytes cannot leave; empty when they are on their way.
  virtual void AddSent(std::int32_t counter, std::string_view notSent, std::string_view bytes) = 0;
  virtual void AddReceived(bool lineError, std::string_view bytes) = 0;
  // words: what happened to the port (code page 1250).
  virtual void AddPortLine(std::string_view words) = 0;
  // words: what a display test run did or found (code page 1250).
  virtual void AddTestLine(std::string_view words) = 0;
};

// One record's lines for a moment, appended to a line list; ms as the headers take it (Headers.h).
void AddSentLines(LineList& lines, const std::tm& moment, int ms, std::int32_t counter,
                  std::string_view notSent, std::string_view bytes);
void AddReceivedLines(LineList& lines, const std::tm& moment, int ms, bool lineError,
                      std::string_view bytes);
void AddPortLines(LineList& lines, const std::tm& moment, int ms, std::string_view words);

// Records and port lines as the terminal shows them, appended to a line list.
class LineRecords final : public RecordSink {
 public:
  explicit LineRecords(LineList& lines) : lines_(lines) {}

  void AddSent(std::int32_t counter, std::string_view notSent, std::string_view bytes) override;
  void AddReceived(bool lineError, std::string_view bytes) override;
  void AddPortLine(std::string_view words) override;
  void AddTestLine(std::string_view words) override;

 private:
  LineList& lines_;
};
