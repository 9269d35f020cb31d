#include <QtTest>

#include "serial/core/LineCodes.h"
#include "tests/composer/MainWindowCases.h"

namespace cases {

// Far above the line pairs the Windows stage hands out to the tests (from COM50 up).
const char* const kMissingPort = "COM240";
const char* const kMissingWords = "brak portu COM240";
const bool kLineRefusesBreak = false;

// The driver refuses the settings as a whole, without saying which.
void RefusedSettingRows() {
  QTest::newRow("4 data bits") << 4 << 0 << serial::Flow::kNone.Bits()
                               << "sterownik odrzucił ustawienia 9600 4N1";
}

}  // namespace cases
