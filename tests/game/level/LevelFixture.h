// The game's own assets, copied into a temporary folder so that a test can add location files
// of its own beside them (broken ones included), with a settings store, the project settings and
// an asset database on the copy.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/data/AssetDatabase.h"
#include "engine/data/ObjectTemplate.h"
#include "engine/data/ProjectSettings.h"
#include "engine/input/InputSystem.h"
#include "engine/physics/PhysicMaterial.h"
#include "engine/platform/SettingsStore.h"
#include "game/core/CoreController.h"
#include "game/core/GlobalConfigs.h"
#include "game/level/LocationController.h"
#include "tests/support/EngineFixture.h"

namespace leveltest {

namespace fs = std::filesystem;

inline fs::path ShippedAssets() {
  const char* env = std::getenv("SERPENT_ASSETS");
  return env ? env : "assets";
}

class LevelFixture : public testsupport::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    CoreController::gameState = EGameState::Menu;
    GlobalConfigs::instance.reset();
    LocationController::locationIndex = 0;
    assets_ = saveDir() / "assets";
    fs::copy(ShippedAssets(), assets_, fs::copy_options::recursive);
    fs::create_directories(saveDir() / "save");
    store_ = std::make_unique<engine::SettingsStore>(saveDir() / "save");
    project_ = engine::ProjectSettings::Load(assets_);
    project_.ApplyToCore();
    db_ = std::make_unique<engine::AssetDatabase>(assets_);
    engine::AssetDatabase::SetCurrent(db_.get());
    db_->AttachToSceneManager();
    runtime().Module<engine::InputSystem>();
  }
  void TearDown() override {
    EngineFixture::TearDown();
    engine::AssetDatabase::SetCurrent(nullptr);
    db_.reset();
    store_.reset();
    GlobalConfigs::instance.reset();
    LocationController::locationIndex = 0;
  }

  void Write(const std::string& path, const std::string& text) {
    fs::path full = assets_ / path;
    fs::create_directories(full.parent_path());
    std::ofstream(full) << text;
  }

  // A location controller as the game scene holds one, on a plain object, for these files.
  LocationController* MakeController(const std::vector<std::string>& locations,
                                     const engine::Vector3& finishOffset = engine::Vector3(0)) {
    engine::SceneObject* o = engine::CreateObject("Level");
    auto* c = o->AddComponent<LocationController>();
    c->levelSlineMeshes = locations;
    c->locationParent = engine::CreateObject("Location", &o->transform());
    c->finishObj = db_->Load<engine::ObjectTemplate>("resources/ScorePlatform.template.json");
    c->finishOffset = finishOffset;
    c->lowFriction = db_->Load<engine::PhysicMaterial>("levels/LowFriction.asset.json");
    return c;
  }

  // Frames until `done` holds; false when it still does not after maxFrames.
  bool StepUntil(const std::function<bool()>& done, int maxFrames = 300) {
    for (int i = 0; i < maxFrames; ++i) {
      if (done()) return true;
      StepFrame();
    }
    return done();
  }

  bool LoggedContaining(const std::string& part) const {
    for (auto& l : logLines)
      if (l.text.find(part) != std::string::npos) return true;
    return false;
  }

  fs::path assets_;
  std::unique_ptr<engine::SettingsStore> store_;
  std::unique_ptr<engine::AssetDatabase> db_;
  engine::ProjectSettings project_;
};

}  // namespace leveltest
