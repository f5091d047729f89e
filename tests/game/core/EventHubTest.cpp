/*
 * Checks the static event lists of EventsController: how many handlers each starts with, how
 * adding, raising and removing work, and that scene reloads leave no handlers behind. The lists
 * belong to the process and not to a scene, so a handler that one test forgets would change the
 * counts seen by the next. Each test therefore ends with the lists as it found them.
 */
#include <gtest/gtest.h>

#include "engine/core/SceneManager.h"

#include "engine/core/Behaviour.h"
#include "game/core/EventsController.h"
#include "game/core/GameController.h"
#include "tests/support/GameFixture.h"

using EC = EventsController;

namespace {

// The count is read when the table is built, so the later Raise calls cannot affect it.
struct CountCase {
  const char* name;
  size_t count;
};

TEST(EventHubTest, TenEventsStartWithOneNoOpHandler) {
  const CountCase cases[] = {
      {"OnCharacterDie", EC::OnCharacterDie.Count()},
      {"OnCharacterReachFinish", EC::OnCharacterReachFinish.Count()},
      {"OnGameStart", EC::OnGameStart.Count()},
      {"OnLevelRestart", EC::OnLevelRestart.Count()},
      {"OnNewSceneLoaded", EC::OnNewSceneLoaded.Count()},
      {"OnEnemyKilled", EC::OnEnemyKilled.Count()},
      {"OnMoneyChangeValue", EC::OnMoneyChangeValue.Count()},
      {"GoToStore", EC::GoToStore.Count()},
      {"OnGameOver", EC::OnGameOver.Count()},
      {"OnChangeScreenOrientation", EC::OnChangeScreenOrientation.Count()},
  };
  for (auto& c : cases) EXPECT_EQ(c.count, 1u) << c.name;
  const CountCase empty[] = {
      {"OnTapToPlay", EC::OnTapToPlay.Count()},       {"OnGameEnd", EC::OnGameEnd.Count()},
      {"OnThridPartySDKInited", EC::OnThridPartySDKInited.Count()}, {"OnBossShoot", EC::OnBossShoot.Count()},
      {"OnPlayerEnterBoss", EC::OnPlayerEnterBoss.Count()}, {"OnBossHit", EC::OnBossHit.Count()},
      {"OnBossDead", EC::OnBossDead.Count()},         {"OnBonusGameStart", EC::OnBonusGameStart.Count()},
      {"OnBonusGameSuccessTap", EC::OnBonusGameSuccessTap.Count()},
      {"OnSnakeFragEnterFinish", EC::OnSnakeFragEnterFinish.Count()},
  };
  for (auto& c : empty) EXPECT_EQ(c.count, 0u) << c.name;
  // Raising an empty list, or one with only its default, is harmless.
  EC::OnTapToPlay.Raise();
  EC::OnGameOver.Raise(EC::EGameOverReason::Win);
}

// Records what reached it. Each listener keeps its own list, so the test can tell which raises it
// was subscribed for.
struct Listener {
  int hits = 0;
  std::vector<EC::EGameOverReason> reasons;
  void OnTap() { ++hits; }
  void OnOver(EC::EGameOverReason r) { reasons.push_back(r); }
};

// Lose is raised with both listeners subscribed and Exit after a has been removed, so a holds only
// Lose while b holds Lose and Exit. Both share one method, which shows that removal also matches
// the target. The final count of 1 is the default handler.
TEST(EventHubTest, HandlersAreRemovedByTargetAndMethodAndRunInOrder) {
  Listener a, b;
  EC::OnGameOver.Add(&a, &Listener::OnOver);
  EC::OnGameOver.Add(&b, &Listener::OnOver);
  EC::OnTapToPlay.Remove(&a, &Listener::OnTap);  // never added: nothing changes
  EXPECT_EQ(EC::OnTapToPlay.Count(), 0u);
  EC::OnGameOver.Raise(EC::EGameOverReason::Lose);
  EC::OnGameOver.Remove(&a, &Listener::OnOver);
  EC::OnGameOver.Raise(EC::EGameOverReason::Exit);
  EC::OnGameOver.Remove(&b, &Listener::OnOver);
  EXPECT_EQ(a.reasons, (std::vector<EC::EGameOverReason>{EC::EGameOverReason::Lose}));
  EXPECT_EQ(b.reasons, (std::vector<EC::EGameOverReason>{EC::EGameOverReason::Lose, EC::EGameOverReason::Exit}));
  EXPECT_EQ(EC::OnGameOver.Count(), 1u);
}

// A suite of its own, because GoogleTest does not let plain TEST and fixture tests share one suite
// name.
class SceneSubscriberTest : public testsupport::GameFixture {};

TEST_F(SceneSubscriberTest, SceneReloadedTwiceLeavesNoStaleHandler) {
  StartGame();
  StepFrames(3);
  const size_t perScene = EC::OnTapToPlay.Count();  // the live scene's subscribers
  EXPECT_GE(perScene, 1u);
  for (int i = 0; i < 2; ++i) {
    // The load finishes during the following frames, so the count is taken after them. A handler
    // left by the old scene would make it larger than perScene, and the second pass would add to
    // it again.
    runtime().scenes().LoadSceneAsync("Game");
    StepFrames(2);
    EXPECT_EQ(EC::OnTapToPlay.Count(), perScene);
  }
  runtime_.reset();  // everything gone
  EXPECT_EQ(EC::OnTapToPlay.Count(), 0u);
  // Puts a runtime back so the fixture holds one again when the test ends.
  runtime_ = std::make_unique<engine::Runtime>();
}

}  // namespace
