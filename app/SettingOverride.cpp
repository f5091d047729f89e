/*
 * Checks the key and value against the key table before converting, so a refused pair never
 * reaches the store.
 */
#include "app/SettingOverride.h"

#include <stdexcept>
#include <string>

#include "app/SettingsKeys.h"
#include "engine/platform/SettingsStore.h"

bool SettingOverride::Apply(engine::SettingsStore& store, const std::string& key, const std::string& value) {
  try {
    SettingsKeys::Check(key, value);  // known key, and a value of its type in range
  } catch (const std::invalid_argument&) {
    return false;
  }
  if (SettingsKeys::TypeOf(key) == SettingsKeys::Type::Float) return store.SetFloat(key, std::stof(value));
  // The check kept the number within 32 bits, so the cast loses nothing.
  return store.SetInt(key, static_cast<int32_t>(std::stol(value)));
}
