/*
 * Reads the local time, to the second or with milliseconds.
 */
#include <chrono>
#include <ctime>

#include "monitor/Headers.h"

std::tm LocalNow() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_s(&local, &now);
  return local;
}

LocalStamp LocalNowMs() {
  // One clock reading supplies both the seconds and the milliseconds.
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  LocalStamp stamp;
  localtime_s(&stamp.moment, &seconds);
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch());
  // Stays within 0..999 even before 1970: a count of -1 gives 999.
  stamp.ms = int(((ms.count() % 1000) + 1000) % 1000);
  return stamp;
}
