#include "game/ui/UINumberFormat.h"

#include <charconv>
#include <cmath>
#include <cstdio>

std::string UINumberFormat::General(float value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  char buf[64];
  float mag = std::fabs(value);
  // Plain digits for the range a player sees; scientific beyond it, as the game's number texts do.
  bool plain = mag == 0 || (mag >= 1e-5f && mag < 1e15f);
  auto r = std::to_chars(buf, buf + sizeof buf, value, plain ? std::chars_format::fixed : std::chars_format::scientific);
  std::string s(buf, r.ptr);
  if (!plain) {
    // 1e+15 -> 1E+15
    for (char& c : s)
      if (c == 'e') c = 'E';
  }
  return s;
}

std::string UINumberFormat::Fixed0(float value) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.0f", static_cast<double>(std::round(value)) + 0.0);  // no "-0"
  return buf;
}

std::string UINumberFormat::Whole(float value) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.0f", static_cast<double>(std::trunc(value)) + 0.0);
  return buf;
}
