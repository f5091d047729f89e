/*
 * One static state holds the back end and the configured key side by side. SetConfiguredApiKey
 * only stores the key; the back end sees a key when a caller passes one to SharedInstance.
 */
#include "engine/platform/AttributionSdk.h"

#include "engine/platform/LocalAttribution.h"

namespace engine {

namespace {
struct AttributionState {
  std::unique_ptr<AttributionSdk> current;
  std::string configuredKey;
};
AttributionState& State() {
  static AttributionState s;
  return s;
}
}  // namespace

AttributionSdk& AttributionSdk::SharedInstance(const std::string& apiKey) {
  AttributionState& s = State();
  if (!s.current) s.current = std::make_unique<LocalAttribution>();
  // This runs on every call, not just the first, so the back end is handed the latest key, even an
  // empty one.
  s.current->UseKey(apiKey);
  return *s.current;
}

// The configured key stays as it was; the new back end is given a key at the next SharedInstance.
void AttributionSdk::Install(std::unique_ptr<AttributionSdk> sdk) { State().current = std::move(sdk); }

const std::string& AttributionSdk::ConfiguredApiKey() { return State().configuredKey; }
void AttributionSdk::SetConfiguredApiKey(std::string key) { State().configuredKey = std::move(key); }

bool AttributionSdk::WellFormedKey(const std::string& key) {
  if (key.size() != 32) return false;
  for (char c : key)
    if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
  return true;
}

}  // namespace engine
