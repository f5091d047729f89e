/*
 * Moves a level from tap to result by changing one static state and raising hub events for other
 * code to act on. Init, or the per-level controller's check, instantiates the rig; Awake claims
 * the static reference and applies the settings, then Start reloads the scene. Winning and losing
 * both set GameOver before they raise OnGameOver, so a second result is ignored until the state
 * changes again. Restarts go through SceneController, and the per-level controller in the new
 * scene puts the state back to Menu.
 */
#include "game/core/CoreController.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/data/AssetDatabase.h"
#include "engine/data/ObjectTemplate.h"
#include "engine/data/Resources.h"
#include "engine/data/TypeRegistry.h"
#include "engine/input/Input.h"
#include "engine/platform/Haptics.h"
#include "engine/platform/SettingsStore.h"
#include "game/core/ChallengeMode.h"
#include "game/core/EventsController.h"
#include "game/core/GlobalConfigs.h"
#include "game/core/PlayerData.h"
#include "game/core/SceneController.h"

engine::Ref<CoreController> CoreController::get;
EGameState CoreController::gameState = EGameState::Menu;

CoreController* CoreController::Init() {
  // A repeated call returns the live controller without making a second rig.
  if (get) return get.Get();
  auto rig = engine::Resources::Load<engine::ObjectTemplate>("CoreRig");
  engine::SceneObject* root = rig ? engine::Instantiate(rig) : nullptr;
  if (root) get = root->GetComponentInChildren<CoreController>(true);
  engine::Haptics::Prepare();
  return get.Get();
}

void CoreController::Awake() {
  // A second rig destroys itself from its root and returns before it touches `get` or the
  // settings, so the first controller stays in charge.
  if (get && get.Get() != this) {
    engine::Log::Error("Удалили кор риг", this);
    engine::Destroy(gameObject()->rootObject());
    return;
  }
  get = this;
  engine::KeepAlive(gameObject()->rootObject());
  // The rig is made once a run: the platform's haptics are prepared with it.
  engine::Haptics::Prepare();
  InitGlobalSettings();
}

void CoreController::InitGlobalSettings() {
  if (!configs) return;
  engine::Time::SetTargetFrameRate(configs->targetFrameRate);
  // Logged before the switch below is applied, so this line does not depend on what the asset says
  // about logging. Only Always keeps the log on: EditorOnly turns it off just as Null does.
  engine::Log::Info("Global settings: FPS [" + std::to_string(configs->targetFrameRate) + "]");
  engine::Log::SetEnabled(configs->logSettings == GlobalConfigs::ELogSettings::Always);
}

void CoreController::Start() {
  // A duplicate turned away in Awake must not start a scene load of its own.
  if (get.Get() != this) return;
  SceneController::ReloadScene();
}

void CoreController::Update() {
  using engine::Input;
  using engine::KeyCode;
  if (Input::GetKeyDown(KeyCode::R)) RestartLevelFull();
  if (Input::GetKeyDown(KeyCode::P)) PlayerData::AddCoins(10000);
  // Any speed other than 1 goes back to 1, so the key alternates 1, 0.2, 1.
  if (Input::GetKeyDown(KeyCode::T)) engine::Time::SetTimeScale(engine::Time::timeScale() == 1.0f ? 0.2f : 1.0f);
  if (Input::GetKeyDown(KeyCode::W)) WinGame();
}

void CoreController::StartGame() {
  // Set before the raise, so handlers of OnTapToPlay already read Game.
  gameState = EGameState::Game;
  engine::Log::Info("Tap To Play");
  HUB_RAISE(OnTapToPlay);
}

void CoreController::WinGame() {
  // The first result stands: a win after a loss, or a second win, neither moves the level index
  // nor raises the event again.
  if (gameState == EGameState::GameOver) return;
  gameState = EGameState::GameOver;
  // The next level's index and the coins the win pays (credited by the win's handlers) reach
  // the disk together: a kill can never keep one without the other.
  engine::SettingsStore::Transaction together(engine::SettingsStore::Current());
  // A challenge track is played beside the levels: winning it moves no level on.
  if (!ChallengeMode::active()) PlayerData::AdvanceSceneIndex();
  // The index has already moved when handlers run: after winning level index 4 they read 5, or
  // still 4 in a challenge.
  HUB_RAISE(OnGameOver, EventsController::EGameOverReason::Win);
}

void CoreController::LoseGame() {
  if (gameState == EGameState::GameOver) return;
  gameState = EGameState::GameOver;
  HUB_RAISE(OnGameOver, EventsController::EGameOverReason::Lose);
}

// Leaves the state as it is and has no guard, so each call raises the event.
void CoreController::ExitGame() { HUB_RAISE(OnGameOver, EventsController::EGameOverReason::Exit); }

void CoreController::RestartLevelFull() {
  // With GameOver set, a win or loss arriving before the new scene's controller wakes is ignored.
  gameState = EGameState::GameOver;
  SceneController::ReloadScene();
}

void CoreController::RestartGame() {
  gameState = EGameState::GameOver;
  RestartLevelFull();
}

void CoreController::RestartLevelToStage(int stageIndex) {
  // Kept on the persistent rig, so the value outlives the reload that follows.
  restartStageIndex = stageIndex;
  SceneController::ReloadScene();
}

// The argument is ignored: WinGame has already saved the next index, and every level plays in the
// same scene, so a reload is enough.
void CoreController::LoadNextLevel(int) { SceneController::ReloadScene(); }

void CoreController::DebugWin() {
  engine::SettingsStore::Transaction together(engine::SettingsStore::Current());
  PlayerData::AdvanceSceneIndex();
  if (get) get->WinGame();
}

void CoreController::DebugAddCoins() { PlayerData::AddCoins(10000); }

namespace {
// The locations are loaded in the play library above the core: reached by the registered name.
void CallOnLocationController(const char* methodName) {
  engine::Component* loc = engine::TypeRegistry::FindLiveComponent("LocationController");
  // typeid on the dereferenced pointer gives the object's own class rather than Component, and the
  // method is looked up there. A missing component, type or method leaves `method` null and ends
  // in the warning below.
  const engine::TypeInfo* type = loc ? engine::TypeRegistry::Find(typeid(*loc)) : nullptr;
  const engine::MethodInfo* method = type ? engine::TypeRegistry::FindMethodIn(*type, methodName) : nullptr;
  if (method) method->bind(loc, engine::DataValue())();
  else engine::Log::Warning(std::string("No LocationController to ") + methodName);
}
}  // namespace

void CoreController::DebugNextLvl() { CallOnLocationController("LoadNextLocation"); }

void CoreController::DebugPrevLvl() { CallOnLocationController("LoadPreviousLocation"); }

// The follow camera lives in the play library above the core, so it is reached through the type
// registry rather than its header.
void CoreController::CameraCreoView() {
  engine::Component* cam = engine::TypeRegistry::FindLiveComponent("CameraController");
  const engine::TypeInfo* type = cam ? engine::TypeRegistry::Find(typeid(*cam)) : nullptr;
  const engine::MethodInfo* toggle = type ? engine::TypeRegistry::FindMethodIn(*type, "ToggleCreoView") : nullptr;
  // Without a camera or the method this does nothing, and unlike the location calls it logs no
  // warning.
  if (toggle) toggle->bind(cam, engine::DataValue())();
}

// The strings are what look-ups by name must match, so renaming one here also means changing
// whoever asks for it.
SERPENT_REGISTER(CoreController) {
  type.Field("configs", &CoreController::configs);
  type.Field("restartStageIndex", &CoreController::restartStageIndex);
  type.Field("attackSpeed", &CoreController::attackSpeed);
  type.Field("shurikenSpeed", &CoreController::shurikenSpeed);
  type.Method("StartGame", &CoreController::StartGame);
  type.Method("WinGame", &CoreController::WinGame);
  type.Method("LoseGame", &CoreController::LoseGame);
  type.Method("ExitGame", &CoreController::ExitGame);
  type.Method("RestartLevelFull", &CoreController::RestartLevelFull);
  type.Method("RestartGame", &CoreController::RestartGame);
  type.Method("RestartLevelToStage", &CoreController::RestartLevelToStage);
  type.Method("LoadNextLevel", &CoreController::LoadNextLevel);
  type.Method("DebugWin", &CoreController::DebugWin);
  type.Method("DebugAddCoins", &CoreController::DebugAddCoins);
  type.Method("DebugNextLvl", &CoreController::DebugNextLvl);
  type.Method("DebugPrevLvl", &CoreController::DebugPrevLvl);
  type.Method("CameraCreoView", &CoreController::CameraCreoView);
}
