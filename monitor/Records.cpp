/*
 * Puts each record together from a header line and the dump of its bytes, and appends it to a
 * LineList. The free functions take the moment from their caller, so that SessionRecords can give
 * one reading of the clock to two lists; LineRecords reads the clock itself for its single list.
 */
#include "monitor/Records.h"

#include <string>

#include "monitor/Headers.h"
#include "monitor/HexDump.h"

void AddSentLines(LineList& lines, const std::tm& moment, int ms, std::int32_t counter,
                  std::string_view notSent, std::string_view bytes) {
  std::string header = SentHeader(counter, moment, ms);
  // Joined with no separator, so the caller's words bring their own space; empty words leave the
  // header as it is.
  header += notSent;
  lines.Add(header);
  HexDump(bytes, lines);
}

void AddReceivedLines(LineList& lines, const std::tm& moment, int ms, bool lineError,
                      std::string_view bytes) {
  lines.Add(lineError ? LineErrorHeader(moment, ms) : ReceivedHeader(moment, ms));
  HexDump(bytes, lines);
}

void AddPortLines(LineList& lines, const std::tm& moment, int ms, std::string_view words) {
  lines.Add(PortLine(moment, words, ms));
}

void LineRecords::AddSent(std::int32_t counter, std::string_view notSent, std::string_view bytes) {
  AddSentLines(lines_, LocalNow(), -1, counter, notSent, bytes);
}

void LineRecords::AddReceived(bool lineError, std::string_view bytes) {
  AddReceivedLines(lines_, LocalNow(), -1, lineError, bytes);
}

void LineRecords::AddPortLine(std::string_view words) {
  AddPortLines(lines_, LocalNow(), -1, words);
}

void LineRecords::AddTestLine(std::string_view words) {
  lines_.Add(TestLine(LocalNow(), words));
}
