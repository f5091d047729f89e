// A `--set KEY=VALUE` of the command line written into the settings store before the game
// starts: known keys keep the type the game reads them as, unknown keys take the type their
// value reads as (an int, else a float, else a string).
#pragma once

#include <string>

namespace engine {
class SettingsStore;
}

class SettingOverride {
 public:
  // False when the value is not one the key can hold (text for a number key, a number out of
  // range, NaN or infinity) or the store refused it; the store is left as it was then.
  static bool Apply(engine::SettingsStore& store, const std::string& key, const std::string& value);
};
