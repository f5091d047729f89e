/*
 * Formats the current time with strftime into a 64-byte buffer; a longer result comes back as an
 * empty string.
 */
#include "engine/platform/WallClock.h"

#include <ctime>

namespace engine {

std::string WallClock::Now(const char* format, bool utc) {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  if (utc) gmtime_r(&t, &tm);
  else localtime_r(&t, &tm);
  char buf[64];
  size_t n = std::strftime(buf, sizeof buf, format, &tm);
  return std::string(buf, n);
}

}  // namespace engine
