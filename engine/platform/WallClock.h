// The machine's calendar clock as text, for file names and records (never for game timing,
// which is the virtual clock's).
#pragma once

#include <string>

namespace engine {

class WallClock {
 public:
  // Now, through strftime's `format`, in UTC or local time.
  static std::string Now(const char* format, bool utc);
};

}  // namespace engine
