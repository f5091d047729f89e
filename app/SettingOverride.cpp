#include "app/SettingOverride.h"

#include <cmath>
#include <cstdint>
#include <string>

#include "engine/platform/SettingsStore.h"

namespace {

// Keys the game stores as floats; every other known key is an int. Unknown keys take the type
// their value reads as.
bool IsFloatKey(const std::string& k) { return k == "playerMoney" || k == "finishMultiply" || k == "throwForce"; }
bool IsIntKey(const std::string& k) {
  auto ends = [&](const char* s) {
    std::string suf(s);
    return k.size() >= suf.size() && k.compare(k.size() - suf.size(), suf.size(), suf) == 0;
  };
  return k == "current_scene_index" || k == "games_played" || k == "Vibration" || k == "player_games_complete" ||
         k == "Music" || k == "SFX" || ends("_completed") || ends("_maxScore");
}

bool ParseInt(const std::string& v, int& out) {
  try {
    size_t used = 0;
    long n = std::stol(v, &used);
    if (used != v.size() || n < INT32_MIN || n > INT32_MAX) return false;
    out = static_cast<int>(n);
    return true;
  } catch (...) {
    return false;
  }
}
bool ParseFloat(const std::string& v, float& out) {
  try {
    size_t used = 0;
    out = std::stof(v, &used);
    return used == v.size() && std::isfinite(out);
  } catch (...) {
    return false;
  }
}

}  // namespace

bool SettingOverride::Apply(engine::SettingsStore& store, const std::string& key, const std::string& value) {
  int i = 0;
  float f = 0;
  if (IsFloatKey(key)) {
    if (!ParseFloat(value, f)) return false;
    return store.SetFloat(key, f);
  }
  if (IsIntKey(key)) {
    if (!ParseInt(value, i)) return false;
    return store.SetInt(key, i);
  }
  if (ParseInt(value, i)) return store.SetInt(key, i);
  if (ParseFloat(value, f)) return store.SetFloat(key, f);
  return store.SetString(key, value);
}
