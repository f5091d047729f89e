/*
 * Checks how progress is kept in the store: what absent, damaged or extreme values read as, how
 * coins and level indices are written, and how scene records and singletons are found. The simpler
 * tests write keys and read them back through PlayerData without a running scene; those about
 * reloading call StartGame or add a SceneController themselves. Some swap the current asset
 * database or set a static flag, and must put it back before they end.
 */
#include <gtest/gtest.h>

#include "engine/core/SceneManager.h"

#include <fstream>
#include <limits>
#include <ostream>

#include "engine/core/Behaviour.h"
#include "engine/data/Resources.h"
#include "game/core/CoreController.h"
#include "game/core/EGameState.h"
#include "game/core/EventsController.h"
#include "game/core/PlayerData.h"
#include "game/core/SceneController.h"
#include "game/core/SceneData.h"
#include "game/core/Singleton.h"
#include "tests/support/GameFixture.h"

namespace {

class PlayerProgressTest : public testsupport::GameFixture {};

// Absent numbers do not all read as 0: both speeds and gamesComplete read as 1, and vibration
// reads as on.
TEST_F(PlayerProgressTest, FreshInstallationReadsTheAbsentValues) {
  EXPECT_EQ(PlayerData::curSceneIndex(), 0);
  EXPECT_EQ(PlayerData::gamesPlayed(), 0);
  EXPECT_FLOAT_EQ(PlayerData::playerMoney(), 0);
  EXPECT_FLOAT_EQ(PlayerData::attackSpeed(), 1);
  EXPECT_FLOAT_EQ(PlayerData::shurikenSpeed(), 1);
  EXPECT_TRUE(PlayerData::vibration());
  EXPECT_EQ(PlayerData::gamesComplete(), 1);
  EXPECT_TRUE(store().Keys().empty());  // reading writes nothing
}

// One stored integer read under two rules: vibration is on for values above 0, completion only for
// exactly 1, so 2 gives true and false.
struct BoolCase {
  int stored;
  bool vibration;
  bool completed;
};

TEST_F(PlayerProgressTest, BooleansReadAsTheirRule) {
  SceneData scene;
  scene.sceneName = "Game";
  const BoolCase cases[] = {{0, false, false}, {1, true, true}, {2, true, false}, {-1, false, false}};
  for (auto& c : cases) {
    store().SetInt("Vibration", c.stored);
    store().SetInt("Game_completed", c.stored);
    EXPECT_EQ(PlayerData::vibration(), c.vibration) << c.stored;
    EXPECT_EQ(scene.IsCompleted(), c.completed) << c.stored;
  }
  scene.SetIsCompleted(true);
  EXPECT_EQ(store().GetInt("Game_completed", 0), 1);
  scene.SetMaxScore(7);
  EXPECT_EQ(store().GetInt("Game_maxScore", 0), 7);
  // The keys are built from sceneName, here Game_maxScore, so the copy finds the 7 without holding
  // the score itself.
  EXPECT_EQ(scene.Clone()->maxScore(), 7);  // a copy uses the same keys
}

TEST_F(PlayerProgressTest, AddCoinsRaisesBeforeStoring) {
  struct Watcher {
    std::vector<std::pair<float, float>> seen;  // (amount, balance at the time)
    void On(float v) { seen.push_back({v, PlayerData::playerMoney()}); }
  } w;
  EventsController::OnMoneyChangeValue.Add(&w, &Watcher::On);
  PlayerData::AddCoins(10);
  PlayerData::AddCoins(2.5f);
  PlayerData::AddCoins(2.5f);
  PlayerData::AddCoins(-20);
  EventsController::OnMoneyChangeValue.Remove(&w, &Watcher::On);
  ASSERT_EQ(w.seen.size(), 4u);
  EXPECT_EQ(w.seen[0], (std::pair<float, float>{10, 0}));
  EXPECT_EQ(w.seen[2], (std::pair<float, float>{2.5f, 12.5f}));
  EXPECT_FLOAT_EQ(PlayerData::playerMoney(), -5);  // no floor at zero
}

struct IndexCase {
  int saved;
  int locations;
  int played;
};
// PrintToString uses this operator, so a failure names the row in words.
std::ostream& operator<<(std::ostream& os, const IndexCase& c) {
  return os << "saved " << c.saved << " of " << c.locations << " locations";
}

// An index inside the range is kept; one outside goes to the lower middle, not to the nearest end.
// With 10 locations that is (10 - 1) / 2 = 4, for 10 and the largest int as well as for -1 and the
// smallest. With no locations the value passes through unchanged.
TEST_F(PlayerProgressTest, TheLevelIndexIsBroughtIntoRangeAndSavedBack) {
  const int kMax = std::numeric_limits<int>::max(), kMin = std::numeric_limits<int>::min();
  const IndexCase cases[] = {
      {3, 10, 3}, {9, 10, 9}, {10, 10, 4}, {kMax, 10, 4}, {-1, 10, 4}, {-3, 10, 4}, {kMin, 10, 4},
      {0, 1, 0},  {1, 1, 0},  {-3, 1, 0},  // one location: the middle is the only one
      {-3, 0, -3},                          // no locations: nothing to bring it into
  };
  for (const IndexCase& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c));
    PlayerData::setCurSceneIndex(c.saved);
    EXPECT_EQ(PlayerData::curSceneIndexIn(c.locations), c.played);
    EXPECT_EQ(store().GetInt("current_scene_index", 0), c.played);  // saved back
  }
}

TEST_F(PlayerProgressTest, CountersFromADamagedStoreStayInRange) {
  StartGame();
  StepFrames(3);
  const int kMax = std::numeric_limits<int>::max();
  // At the largest int a reload and a win leave the counts there instead of overflowing.
  store().SetInt("games_played", kMax);
  store().SetInt("current_scene_index", kMax);
  SceneController::ReloadScene();
  // Set by hand so that WinGame and then DebugWin both run as if from play, each trying to push an
  // index that is already at its maximum.
  CoreController::gameState = EGameState::Game;
  CoreController::get->WinGame();
  CoreController::get->DebugWin();
  EXPECT_EQ(PlayerData::gamesPlayed(), kMax);
  EXPECT_EQ(store().GetInt("current_scene_index", 0), kMax);
  EXPECT_EQ(PlayerData::curSceneIndex(), kMax - 1);  // its level number, index + 1, is still an int
  store().SetInt("current_scene_index", -3);
  // Without a number of locations a negative index reads as 0, unlike curSceneIndexIn above, which
  // picks the middle.
  EXPECT_EQ(PlayerData::curSceneIndex(), 0);
  // A count far beyond an int (a float in the file) reads as the largest int; one below zero
  // as none played.
  store().SetFloat("games_played", 1e30f);
  EXPECT_EQ(PlayerData::gamesPlayed(), kMax);
  SceneController::ReloadScene();
  EXPECT_EQ(PlayerData::gamesPlayed(), kMax);
  store().SetInt("games_played", -40);
  EXPECT_EQ(PlayerData::gamesPlayed(), 0);
  SceneController::ReloadScene();
  // The reload counts on from the value as read, 0, so the result is 1 and not -39.
  EXPECT_EQ(PlayerData::gamesPlayed(), 1);
}

TEST_F(PlayerProgressTest, SceneRecordsAndTheReloadSequence) {
  StartGame();
  StepFrames(3);
  SceneController* sc = SceneController::get.Get();
  ASSERT_NE(sc, nullptr);
  ASSERT_EQ(sc->gameScenes.size(), 1u);
  EXPECT_EQ(sc->gameScenes[0]->name(), "Game_instance");
  EXPECT_EQ(sc->currentSceneData, sc->gameScenes[0]);
  EXPECT_NE(sc->gameScenes[0], sc->scenes[0]);  // a copy, the asset untouched
  EXPECT_EQ(sc->scenes[0]->name(), "Game");
  EXPECT_EQ(PlayerData::gamesPlayed(), 1);

  // A reload: games played grows, OnNewSceneLoaded comes while the old scene still stands.
  engine::Ref<engine::SceneObject> oldController = runtime().Find("GameController");
  bool oldSceneAlive = false;
  // A local struct cannot reach the test's variables, so it holds pointers to the Ref and to the
  // flag it fills in.
  struct Probe {
    engine::Ref<engine::SceneObject>* old;
    bool* alive;
    void On() { *alive = static_cast<bool>(*old); }
  } probe{&oldController, &oldSceneAlive};
  EventsController::OnNewSceneLoaded.Add(&probe, &Probe::On);
  SceneController::ReloadScene();
  // The probe is removed as soon as ReloadScene returns, so the event has to be raised inside that
  // call. The old scene is gone only after the next frame.
  EventsController::OnNewSceneLoaded.Remove(&probe, &Probe::On);
  EXPECT_TRUE(oldSceneAlive);
  EXPECT_EQ(PlayerData::gamesPlayed(), 2);
  StepFrame();
  EXPECT_FALSE(oldController);
}

// Writes three records that differ in isInBuild and sceneType. All three are listed in scenes, but
// only the one that is both built and of type Game gets a copy in gameScenes.
TEST_F(PlayerProgressTest, OnlyBuiltGameScenesAreCopied) {
  auto root = saveDir() / "assets";
  std::filesystem::create_directories(root / "resources");
  auto write = [&](const std::string& name, const std::string& text) { std::ofstream(root / "resources" / name) << text; };
  write("a.asset.json", R"({"type": "SceneData", "isInBuild": true, "sceneType": "Game", "sceneName": "Game"})");
  write("b.asset.json", R"({"type": "SceneData", "isInBuild": true, "sceneType": "Special", "sceneName": "Shop"})");
  write("c.asset.json", R"({"type": "SceneData", "isInBuild": false, "sceneType": "Game", "sceneName": "Old"})");
  engine::AssetDatabase db(root);
  // SceneController reads its records from the current database when it is created, so the
  // temporary one is made current just for that. It is a local object, so the fixture's own has to
  // be current again before it goes away.
  engine::AssetDatabase::SetCurrent(&db);
  auto* sc = engine::CreateObject("flow")->AddComponent<SceneController>();
  engine::AssetDatabase::SetCurrent(db_.get());
  if (SceneController::get.Get() != sc) GTEST_SKIP() << "another SceneController is registered";
  EXPECT_EQ(sc->scenes.size(), 3u);
  ASSERT_EQ(sc->gameScenes.size(), 1u);
  EXPECT_EQ(sc->gameScenes[0]->sceneName, "Game");
  EXPECT_EQ(sc->currentSceneData, nullptr);  // no scene is active in this test
}

TEST_F(PlayerProgressTest, NoSceneRecordsStillReloads) {
  // Points at a folder this test never creates, which gives a database without any records.
  engine::AssetDatabase empty(saveDir() / "nothing");
  engine::AssetDatabase::SetCurrent(&empty);
  auto* sc = engine::CreateObject("flow")->AddComponent<SceneController>();
  engine::AssetDatabase::SetCurrent(db_.get());
  EXPECT_TRUE(sc->scenes.empty());
  EXPECT_TRUE(sc->gameScenes.empty());
  EXPECT_EQ(sc->currentSceneData, nullptr);
  // With no record to go by, the scene to reload is known only by the active scene's name, so the
  // test sets it first.
  runtime().scenes().SetActiveSceneName("Game");
  SceneController::ReloadScene();
  StepFrame();
  EXPECT_NE(runtime().Find("GameController"), nullptr);
}

// A type of its own for the template, so its static instance and flag are shared with no other
// singleton.
class Painter : public Singleton<Painter> {};

// Get only looks up and returns null while there is no instance; GetForce creates one on an object
// that is kept across scenes. A second component changes nothing about which one is registered.
TEST_F(PlayerProgressTest, SingletonFindsCreatesAndRefusesWhenShuttingDown) {
  EXPECT_EQ(Painter::Get(), nullptr);
  Painter* p = Painter::GetForce();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->gameObject()->name(), "Painter (Singleton)");
  EXPECT_EQ(p->gameObject()->sceneId(), 0);  // kept alive
  EXPECT_EQ(Painter::Get(), p);
  auto* other = engine::CreateObject("second")->AddComponent<Painter>();
  EXPECT_EQ(Painter::Get(), p);  // the newer one is neither registered nor destroyed
  EXPECT_TRUE(other->IsAlive());
  // While this flag is set Get returns null even though p is still alive. The flag is static, so
  // it is cleared at the end for whatever uses Painter later.
  Painter::m_ShuttingDown = true;
  EXPECT_EQ(Painter::Get(), nullptr);
  EXPECT_TRUE(Logged("[Singleton] Instance 'Painter' already destroyed. Returning null."));
  Painter::m_ShuttingDown = false;
}

}  // namespace
