#include <QtTest>

#include "serial/core/LineCodes.h"
#include "tests/composer/MainWindowCases.h"

namespace cases {

const char* const kMissingPort = "/dev/tovik-no-such-port";
const char* const kMissingWords = "brak urządzenia /dev/tovik-no-such-port";
const bool kLineRefusesBreak = true;

// termios has no 4-bit character, no 1.5 stop bits and no DSR/DTR handshake: each is named.
void RefusedSettingRows() {
  QTest::newRow("4 data bits") << 4 << 0 << serial::Flow::kNone.Bits()
                               << "odrzucone ustawienie: 4 bity danych (Linux tego nie potrafi)";
  QTest::newRow("1,5 stop bits and DSR-DTR together")
      << 8 << 1 << serial::Flow::kDsrDtr.Bits()
      << "odrzucone ustawienia: 1,5 bitu stopu, sterowanie przepływem DSR-DTR (Linux tego nie "
         "potrafi)";
}

}  // namespace cases
