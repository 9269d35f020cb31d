/*
 * Gives the current local time as calendar fields, to the second.
 */
#include <ctime>

#include "monitor/Headers.h"

std::tm LocalNow() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local;
}
