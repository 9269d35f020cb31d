// Without an own line there is no link to take away: the system's default end will do.
#include "display/Quit.h"

namespace display {

void EndCleanlyOnSignals(QCoreApplication&) {}

}  // namespace display
