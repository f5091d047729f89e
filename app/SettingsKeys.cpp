/*
 * Holds the table of settable keys and tests command-line text against it. TypeOf finds a key's
 * type in the table or by its suffix, and Check uses that type to pick the whole-number or the
 * decimal test. Error messages and the help listing are built from the same table, so a new row
 * appears in both; the two per-scene forms are written out by hand beside it.
 */
#include "app/SettingsKeys.h"

#include <charconv>
#include <cmath>
#include <stdexcept>

#include "app/PrintableText.h"

namespace {
bool EndsWith(const std::string& s, const std::string& suffix) {
  // The strict comparison demands something before the suffix: "_completed" alone is refused,
  // "A_completed" passes.
  return s.size() > suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

bool IsWhole(const std::string& v) {
  long n = 0;
  // Parsing must end at the last character, so "12x", "1.5" and " 3" all fail; the range test
  // matters where long is wider than 32 bits, refusing 2147483648.
  auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
  return !v.empty() && ec == std::errc() && end == v.data() + v.size() && n >= INT32_MIN && n <= INT32_MAX;
}

bool IsNumber(const std::string& v) {
  float f = 0;
  auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), f);
  // from_chars also reads "inf" and "nan", which isfinite turns away.
  return !v.empty() && ec == std::errc() && end == v.data() + v.size() && std::isfinite(f);
}

std::string Names() {
  std::string out;
  for (const auto& k : SettingsKeys::All()) out += (out.empty() ? "" : ", ") + std::string(k.name);
  return out + ", <scene>_completed, <scene>_maxScore";
}
}  // namespace

const std::vector<SettingsKeys::Key>& SettingsKeys::All() {
  static const std::vector<Key> keys = {
      {"current_scene_index", Type::Int, "zero-based index of the level to play"},
      {"games_played", Type::Int, "scene loads since the first start"},
      {"playerMoney", Type::Float, "the player's coins"},
      {"Music", Type::Int, "music switch: 1 on, 0 off"},
      {"SFX", Type::Int, "sound-effects switch: 1 on, 0 off"},
      {"Vibration", Type::Int, "vibration switch: 1 on, 0 off"},
      {"Quality", Type::Int, "drawing quality: 0 low, 1 medium, 2 high"},
      {"Fullscreen", Type::Int, "1: the window opens full screen"},
      {"finishMultiply", Type::Float, "kept, not used by the game"},
      {"throwForce", Type::Float, "kept, not used by the game"},
      {"player_games_complete", Type::Int, "kept, not used by the game"},
  };
  return keys;
}

std::optional<SettingsKeys::Type> SettingsKeys::TypeOf(const std::string& key) {
  for (const auto& k : All())
    if (key == k.name) return k.type;
  if (EndsWith(key, "_completed") || EndsWith(key, "_maxScore")) return Type::Int;
  return std::nullopt;
}

void SettingsKeys::Check(const std::string& key, const std::string& value) {
  auto type = TypeOf(key);
  if (!type)
    throw std::invalid_argument("--set: unknown key '" + PrintableText::Of(key) + "' (known keys: " + Names() + ")");
  bool ok = *type == Type::Int ? IsWhole(value) : IsNumber(value);
  if (!ok)
    throw std::invalid_argument("--set " + PrintableText::Of(key) + ": expects " +
                                (*type == Type::Int ? "a whole number" : "a number") + ", got '" +
                                PrintableText::Of(value) + "' (known keys: " + Names() + ")");
}

std::string SettingsKeys::Listing() {
  std::string out;
  for (const auto& k : All()) {
    std::string name = k.name;
    // Pads to 24 columns, or to one space past a longer name: playerMoney, 11 letters, gets 13
    // spaces.
    name.resize(std::max<size_t>(name.size() + 1, 24), ' ');
    out += "  " + name + (k.type == Type::Int ? "int    " : "float  ") + k.meaning + "\n";
  }
  out += "  <scene>_completed       int    kept per scene, not used by the game\n";
  out += "  <scene>_maxScore        int    kept per scene, not used by the game\n";
  return out;
}
