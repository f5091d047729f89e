/*
 * Drives the running game through CoreController and checks the state it moves to, the progress it
 * stores and the events it raises. The fixture starts the game and lets the first reload pass
 * before each test, so the tests begin with one live rig in the Menu state. Game state and time
 * scale are static, and one rig serves a whole test, so cases that share it have to reset what
 * they depend on.
 */
#include <gtest/gtest.h>

#include "engine/core/SceneManager.h"

#include "engine/core/Time.h"
#include "engine/data/ObjectTemplate.h"
#include "engine/data/Resources.h"
#include "game/core/CoreController.h"
#include "game/core/EventsController.h"
#include "game/core/GameController.h"
#include "game/core/GlobalConfigs.h"
#include "game/core/PlayerData.h"
#include "game/core/SceneController.h"
#include "tests/support/GameFixture.h"

using engine::KeyCode;

namespace {

class GameStateTest : public testsupport::GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    StartGame();
    StepFrames(3);  // the rig's reload has happened
    // Forgets the events of start-up, so Raised counts only what the test itself causes.
    raised.clear();
  }
  // Dereferences the registered rig, so it may be called only while one is alive, as after SetUp.
  CoreController& core() { return *CoreController::get; }
};

TEST_F(GameStateTest, StartUpCreatesOneRigAndReloadsOnce) {
  EXPECT_EQ(runtime().FindObjectsOfType<CoreController>().size(), 1u);
  EXPECT_EQ(store().GetInt("games_played", 0), 1);
  EXPECT_EQ(CoreController::gameState, EGameState::Menu);
  EXPECT_TRUE(Logged("Global settings: FPS [60]"));
  EXPECT_EQ(engine::Time::targetFrameRate(), 60);
  // Another load of the level scene: no second rig, state back to Menu.
  core().StartGame();
  runtime().scenes().LoadSceneAsync("Game");
  StepFrames(2);
  EXPECT_EQ(runtime().FindObjectsOfType<CoreController>().size(), 1u);
  EXPECT_EQ(CoreController::gameState, EGameState::Menu);
}

// One row of the state table: calls are made in order, and a name that matches no branch of the
// loop does nothing.
struct Sequence {
  const char* name;
  std::vector<std::string> calls;
  std::vector<std::string> expectRaised;  // OnGameOver arguments in order
  int levelIndexAfter;
  EGameState stateAfter;
};

// Only the first of Win and Lose counts: the second raises nothing and moves nothing. DebugWin
// during play moves the index by two, 0 to 2, but raises Win once; after a loss it moves the index
// by one and stays silent. Exit raises its reason yet leaves the state at Game, and a win is
// accepted straight from the menu.
TEST_F(GameStateTest, WinLoseExitAndDebugWinFollowTheStateTable) {
  const Sequence cases[] = {
      {"win then lose", {"Start", "Win", "Lose"}, {"Win"}, 1, EGameState::GameOver},
      {"lose then win", {"Start", "Lose", "Win"}, {"Lose"}, 0, EGameState::GameOver},
      {"debug win while playing", {"Start", "DebugWin"}, {"Win"}, 2, EGameState::GameOver},
      {"debug win when over", {"Start", "Lose", "DebugWin"}, {"Lose"}, 1, EGameState::GameOver},
      {"exit during play", {"Start", "Exit"}, {"Exit"}, 0, EGameState::Game},
      {"win from the menu", {"Win"}, {"Win"}, 1, EGameState::GameOver},
  };
  for (const Sequence& c : cases) {
    SCOPED_TRACE(c.name);
    // The rows share one rig and one store, so the index and the state are put back before each.
    store().SetInt("current_scene_index", 0);
    CoreController::gameState = EGameState::Menu;
    std::vector<std::string> reasons;
    // The event needs a target and a method, so this small object passes the reasons on to the
    // local list. It is removed again before either goes out of scope.
    struct Sink {
      std::vector<std::string>* out;
      void On(EventsController::EGameOverReason r) { out->push_back(EventsController::ReasonName(r)); }
    } sink{&reasons};
    EventsController::OnGameOver.Add(&sink, &Sink::On);
    for (auto& call : c.calls) {
      if (call == "Start") core().StartGame();
      if (call == "Win") core().WinGame();
      if (call == "Lose") core().LoseGame();
      if (call == "Exit") core().ExitGame();
      if (call == "DebugWin") core().DebugWin();
    }
    EventsController::OnGameOver.Remove(&sink, &Sink::On);
    EXPECT_EQ(reasons, c.expectRaised);
    EXPECT_EQ(PlayerData::curSceneIndex(), c.levelIndexAfter);
    EXPECT_EQ(CoreController::gameState, c.stateAfter);
  }
}

TEST_F(GameStateTest, DebugKeys) {
  // W wins once, then R reloads without another OnGameOver.
  core().StartGame();
  PressKey(KeyCode::W);
  EXPECT_EQ(Raised("OnGameOver"), 1);
  // W moves one level, 0 to 1, unlike DebugWin during play in the table above, which moves two.
  EXPECT_EQ(store().GetInt("current_scene_index", 0), 1);
  PressKey(KeyCode::R);
  // The reload completes over these frames; the state is back at Menu only after them.
  StepFrames(2);
  EXPECT_EQ(Raised("OnGameOver"), 1);
  EXPECT_EQ(Raised("OnNewSceneLoaded"), 1);
  EXPECT_EQ(CoreController::gameState, EGameState::Menu);
  // P adds 10000 coins (to what the win paid).
  const float won = store().GetFloat("playerMoney", 0);
  EXPECT_GT(won, 0);
  PressKey(KeyCode::P);
  EXPECT_FLOAT_EQ(store().GetFloat("playerMoney", 0), won + 10000);
  // T toggles slow motion; from any other scale it goes back to 1.
  PressKey(KeyCode::T);
  EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0.2f);
  PressKey(KeyCode::T);
  EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.0f);
  engine::Time::SetTimeScale(0.5f);
  PressKey(KeyCode::T);
  EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.0f);
}

TEST_F(GameStateTest, ASecondRigDestroysItselfWithAnError) {
  auto rig = engine::Resources::Load<engine::ObjectTemplate>("CoreRig");
  // Held through a Ref, which turns false when the object is destroyed; a raw pointer could not be
  // tested afterwards.
  engine::Ref<engine::SceneObject> second = engine::Instantiate(rig);
  StepFrame();
  EXPECT_FALSE(second);
  EXPECT_TRUE(Logged("Удалили кор риг"));
  EXPECT_EQ(runtime().FindObjectsOfType<CoreController>().size(), 1u);
  // Init hands back the rig already registered and does not make another.
  EXPECT_EQ(CoreController::Init(), CoreController::get.Get());
}

TEST_F(GameStateTest, LogSwitchOffSilencesEverythingErrorsIncluded) {
  auto configs = std::make_shared<GlobalConfigs>();
  configs->logSettings = GlobalConfigs::ELogSettings::EditorOnly;
  core().configs = configs;
  // The new settings take effect only through this call. The line count is taken after it, so
  // anything it logs itself does not matter.
  core().InitGlobalSettings();
  size_t before = logLines.size();
  engine::Log::Error("should not show");
  engine::Log::Info("nor this");
  EXPECT_EQ(logLines.size(), before);
}

}  // namespace
