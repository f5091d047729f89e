// A running game on the shipped assets: settings store in a temporary folder, the asset
// database, project settings, and the first scene loaded as the app loads it.
#pragma once

#include <filesystem>
#include <memory>

#include "engine/data/AssetDatabase.h"
#include "engine/data/ProjectSettings.h"
#include "engine/input/KeyCode.h"
#include "engine/platform/SettingsStore.h"
#include "tests/support/EngineFixture.h"

namespace testsupport {

class GameFixture : public EngineFixture {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Loads the first scene the way the app does (the rig then reloads it once).
  void StartGame();
  // The key goes down at the next frame and up at the one after.
  void PressKey(engine::KeyCode key);
  engine::SettingsStore& store() { return *store_; }
  // How many times a hub event was raised since SetUp (all names, in order, in raised).
  int Raised(const std::string& name) const;

 public:
  std::vector<std::string> raised;

 protected:

  // The folder the game loads from: the shipped assets unless a test sets another before SetUp.
  std::filesystem::path assetsDir_;
  std::unique_ptr<engine::SettingsStore> store_;
  std::unique_ptr<engine::AssetDatabase> db_;
  engine::ProjectSettings project_;
};

}  // namespace testsupport
