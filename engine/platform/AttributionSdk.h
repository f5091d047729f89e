// The attribution port: connected once a run with the game's API key. The key is a setting
// (project.json "attributionApiKey", or SERPENT_ATTRIBUTION_KEY in the environment, which wins),
// never part of the code; it is handed to the back end unchanged and never logged.
#pragma once

#include <memory>
#include <string>

namespace engine {

class AttributionSdk {
 public:
  virtual ~AttributionSdk() = default;
  virtual void Connect() = 0;

  // The back end's shared instance for `apiKey`: the installed one (LocalAttribution unless
  // another was installed), handed the key.
  static AttributionSdk& SharedInstance(const std::string& apiKey);
  static void Install(std::unique_ptr<AttributionSdk> sdk);

  // The configured key, as the app read it from the settings (empty when none is set).
  static const std::string& ConfiguredApiKey();
  static void SetConfiguredApiKey(std::string key);
  // The form a key takes: 32 upper-case letters and digits.
  static bool WellFormedKey(const std::string& key);

 protected:
  virtual void UseKey(const std::string& apiKey) = 0;
};

}  // namespace engine
