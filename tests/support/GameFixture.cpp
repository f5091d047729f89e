/*
 * Puts the game's process-wide state into a known condition before each test and clears it
 * afterwards. Set-up starts from the engine fixture's runtime, then applies the project settings
 * and makes the asset database current, before a test can load the first scene. Events raised in
 * between reach `raised` through a static observer.
 */
#include "tests/support/GameFixture.h"

#include <cstdlib>

#include "engine/audio/AudioDevice.h"
#include "engine/core/SceneManager.h"
#include "engine/input/InputSystem.h"
#include "game/core/CoreController.h"
#include "game/core/EventsController.h"
#include "game/core/GlobalConfigs.h"

namespace testsupport {

namespace {
GameFixture* g_fixture = nullptr;
// A free function holds no fixture, so it finds the running one through `g_fixture`; while that is
// null the event is dropped.
void Observe(const char* name, bool, const char*, double) {
  if (g_fixture) g_fixture->raised.push_back(name);
}
std::filesystem::path AssetsDir() {
  const char* env = std::getenv("SERPENT_ASSETS");
  return env ? env : "assets";
}
}  // namespace

void GameFixture::SetUp() {
  EngineFixture::SetUp();
  // Tests mix through the loopback device, as headless runs do: no sound card is touched.
  engine::AudioDeviceSettings audio;
  audio.output = engine::AudioOutput::Loopback;
  engine::AudioDevice::SetSettings(audio);
  g_fixture = this;
  EventsController::SetObserver(&Observe);
  CoreController::gameState = EGameState::Menu;
  GlobalConfigs::instance.reset();
  store_ = std::make_unique<engine::SettingsStore>(saveDir());
  // A folder set before this call wins over the environment variable, which in turn wins over
  // `assets`.
  if (assetsDir_.empty()) assetsDir_ = AssetsDir();
  project_ = engine::ProjectSettings::Load(assetsDir_);
  project_.ApplyToCore();
  db_ = std::make_unique<engine::AssetDatabase>(assetsDir_);
  engine::AssetDatabase::SetCurrent(db_.get());
  db_->AttachToSceneManager();
  runtime().Module<engine::InputSystem>();
}

void GameFixture::TearDown() {
  EngineFixture::TearDown();  // destroys every object first: subscribers leave the hub
  engine::AssetDatabase::SetCurrent(nullptr);
  db_.reset();
  store_.reset();
  EventsController::SetObserver(nullptr);
  g_fixture = nullptr;
  GlobalConfigs::instance.reset();
  engine::Log::SetEnabled(true);
}

// ASSERT returns only from the function it stands in, so after a failed load the calling test
// still runs on.
void GameFixture::StartGame() { ASSERT_TRUE(runtime().scenes().LoadSceneNow(project_.firstScene)); }

void GameFixture::PressKey(engine::KeyCode key) {
  auto& input = runtime().Module<engine::InputSystem>();
  input.QueueKeyDown(key);
  StepFrame();
  input.QueueKeyUp(key);
}

int GameFixture::Raised(const std::string& name) const {
  int n = 0;
  for (auto& r : raised)
    if (r == name) ++n;
  return n;
}

}  // namespace testsupport
