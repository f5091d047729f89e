// Fuzz target for the input timeline (--input FILE): a timeline or a std::runtime_error
// "FILE:LINE: reason"; any other exception escapes and is a fault. A timeline's actions come
// in time order with finite times.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "app/InputTimeline.h"
#include "tools/fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzing::ScratchDir();  // the log is quiet
  const std::string text(reinterpret_cast<const char*>(data), size);
  try {
    InputTimeline t = InputTimeline::Parse(text, "f.txt");
    double last = -INFINITY;
    for (const auto& a : t.actions()) {
      if (!std::isfinite(a.time) || a.time < last) std::abort();
      if (a.hasPoint && (!std::isfinite(a.point.x) || !std::isfinite(a.point.y))) std::abort();
      last = a.time;
    }
  } catch (const std::runtime_error& e) {
    if (std::string(e.what()).rfind("f.txt:", 0) != 0) std::abort();
  }
  return 0;
}
