// A `--set KEY=VALUE` of the command line written into the settings store before the game
// starts, as the type the game keeps the key in (SettingsKeys); unknown keys are refused.
#pragma once

#include <string>

namespace engine {
class SettingsStore;
}

class SettingOverride {
 public:
  // False for an unknown key, a value the key cannot hold (text for a number key, a number out
  // of range, NaN or infinity) or a write the store refused; the store is left as it was then.
  static bool Apply(engine::SettingsStore& store, const std::string& key, const std::string& value);
};
