// Loading the saved settings from arbitrary file content, through the QSettings store on a real
// file in a temporary configuration folder; then saving them and loading them back.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>
#include <type_traits>

#include "FuzzCheck.h"
#include "serial/QtPortServices.h"
#include "serial/core/SettingsCodec.h"

namespace {

constexpr const char* kKeyPath = "Software\\Tovik";
constexpr const char* kSection = "Tovik";

QTemporaryDir* configHome;
std::string settingsFile;

// Plain decimal text of a number in the type's range: what such a text must load as.
template <class T>
bool IsPlainDecimalOf(const std::string& text, T value) {
  return text == std::to_string(+value);
}

template <class T>
void CheckNumber(const serial::StoredValue& stored, T loaded, T fallback) {
  if (stored.kind != serial::StoredValue::kText) {
    FUZZ_CHECK(loaded == fallback);
    return;
  }
  const std::string& t = stored.text;
  // Text that holds no digit at all is no integer: the default stands.
  if (t.find_first_of("0123456789abcdefABCDEF") == std::string::npos)
    FUZZ_CHECK(loaded == fallback);
  // A plain decimal in range is taken as it stands.
  if (!t.empty() && t.size() < 12 && t.find_first_not_of("0123456789") == std::string::npos) {
    const long long n = std::stoll(t);
    const long long lo = std::numeric_limits<T>::min(), hi = std::numeric_limits<T>::max();
    if constexpr (std::is_same_v<T, bool>) {
      // Booleans are read as 32-bit integers.
      FUZZ_CHECK(loaded == (n <= std::numeric_limits<int32_t>::max() ? n != 0 : fallback));
    } else if (n >= lo && n <= hi) {
      FUZZ_CHECK(IsPlainDecimalOf(std::to_string(n), loaded));
    } else {
      FUZZ_CHECK(loaded == fallback);
    }
  }
}

void CheckChar(const serial::StoredValue& stored, char loaded, char fallback) {
  if (stored.kind != serial::StoredValue::kText) {
    FUZZ_CHECK(loaded == fallback);
    return;
  }
  FUZZ_CHECK(loaded == (stored.text.empty() ? char(0) : stored.text[0]));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // QSettings fixes its folder at first use: point it at a folder of our own before that.
  // In memory where there is such a folder: every save syncs the file to disk.
  const QString base = QFileInfo(QStringLiteral("/dev/shm")).isWritable()
                           ? QStringLiteral("/dev/shm/tovik-fuzz-XXXXXX")
                           : QDir::tempPath() + QStringLiteral("/tovik-fuzz-XXXXXX");
  configHome = new QTemporaryDir(base);
  FUZZ_CHECK(configHome->isValid());
  setenv("XDG_CONFIG_HOME", configHome->path().toLocal8Bit().constData(), 1);
  const std::string folder = configHome->path().toStdString() + "/Tovik";
  mkdir(folder.c_str(), 0700);
  settingsFile = folder + "/Tovik.conf";
  std::atexit([] { delete configHome; });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FILE* f = std::fopen(settingsFile.c_str(), "wb");
  FUZZ_CHECK(f != nullptr);
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  // QSettings re-reads a file only when its size or time changed: give each input its own time.
  static time_t stamp = 1000000000;
  const timespec times[2] = {{stamp, 0}, {stamp, 0}};
  ++stamp;
  utimensat(AT_FDCWD, settingsFile.c_str(), times, 0);

  serial::qt::QSettingsStore store;
  const auto& names = serial::SettingNames();
  const auto stored = store.Load(kKeyPath, kSection, names);
  FUZZ_CHECK(stored.size() == names.size());
  const serial::PortSettings s = serial::DecodeSettings(stored);
  const serial::PortSettings d;

  if (stored[0].kind == serial::StoredValue::kText) {
    FUZZ_CHECK(s.commPort == stored[0].text);
  } else {
    FUZZ_CHECK(s.commPort == d.commPort);
  }
  CheckNumber(stored[1], s.baudRate, d.baudRate);
  CheckNumber(stored[2], uint8_t(s.parityType), uint8_t(d.parityType));
  CheckChar(stored[3], s.parityErrorChar, d.parityErrorChar);
  CheckNumber(stored[4], s.parityErrorReplacement, d.parityErrorReplacement);
  CheckNumber(stored[5], uint8_t(s.stopBits), uint8_t(d.stopBits));
  CheckNumber(stored[6], s.dataBits, d.dataBits);
  CheckChar(stored[7], s.xonChar, d.xonChar);
  CheckChar(stored[8], s.xoffChar, d.xoffChar);
  CheckNumber(stored[9], s.xonLimDiv, d.xonLimDiv);
  CheckNumber(stored[10], s.xoffLimDiv, d.xoffLimDiv);
  CheckNumber(stored[11], s.flowControl.Bits(), d.flowControl.Bits());
  CheckNumber(stored[12], s.stripNullChars, d.stripNullChars);
  CheckChar(stored[13], s.eventChar, d.eventChar);
  CheckNumber(stored[14], s.rtoCharDelayTime, d.rtoCharDelayTime);
  CheckNumber(stored[15], s.rtoExtraDelayTime, d.rtoExtraDelayTime);
  CheckNumber(stored[16], s.clusterSize, d.clusterSize);
  CheckNumber(stored[17], s.rxQueueSize, d.rxQueueSize);
  CheckNumber(stored[18], s.txQueueSize, d.txQueueSize);
  CheckNumber(stored[19], s.wtoCharDelayTime, d.wtoCharDelayTime);
  CheckNumber(stored[20], s.wtoExtraDelayTime, d.wtoExtraDelayTime);
  CheckNumber(stored[21], s.xtoAuto, d.xtoAuto);
  CheckNumber(stored[22], s.rtsState, d.rtsState);
  CheckNumber(stored[23], s.dtrState, d.dtrState);
  CheckNumber(stored[24], s.breakState, d.breakState);
  CheckNumber(stored[25], s.errorNoise, d.errorNoise);
  CheckNumber(stored[26], s.active, d.active);

  // What was loaded is saved whole and reads back exactly, whatever the file held before. (Save
  // may answer false for a file it could not parse although it wrote every value: QSettings
  // keeps reporting the format error of what it read.)
  store.Save(kKeyPath, kSection, serial::EncodeSettings(s));
  const auto again = store.Load(kKeyPath, kSection, names);
  for (const auto& v : again) FUZZ_CHECK(v.kind == serial::StoredValue::kText);
  FUZZ_CHECK(serial::DecodeSettings(again) == s);
  return 0;
}
