#include "monitor/Records.h"

#include <string>

#include "monitor/Headers.h"
#include "monitor/HexDump.h"

void LineRecords::AddSent(std::int32_t counter, std::string_view notSent, std::string_view bytes) {
  std::string header = SentHeader(counter, LocalNow());
  header += notSent;
  lines_.Add(header);
  HexDump(bytes, lines_);
}

void LineRecords::AddReceived(bool lineError, std::string_view bytes) {
  const std::tm now = LocalNow();
  lines_.Add(lineError ? LineErrorHeader(now) : ReceivedHeader(now));
  HexDump(bytes, lines_);
}

void LineRecords::AddPortLine(std::string_view words) {
  lines_.Add(PortLine(LocalNow(), words));
}

void LineRecords::AddTestLine(std::string_view words) {
  lines_.Add(TestLine(LocalNow(), words));
}
