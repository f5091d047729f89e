// A challenge run: a loss keeps the challenge (the retry plays the same track), a win ends it
// and keeps the result as the seed's best only when it beats the best so far, in the store.
#include <gtest/gtest.h>

#include "engine/core/SceneObject.h"
#include "game/core/ChallengeMode.h"
#include "game/core/EventsController.h"
#include "game/level/ChallengeRun.h"
#include "tests/game/level/LevelFixture.h"

namespace {

using Reason = EventsController::EGameOverReason;

class ChallengeRunTest : public leveltest::LevelFixture {
 protected:
  void TearDown() override {
    ChallengeMode::End();
    LevelFixture::TearDown();
  }
  // A run of `seed` that lasts `seconds` of game time and ends for `reason`.
  void Play(int seed, float seconds, Reason reason) {
    ChallengeMode::Begin(seed);
    engine::SceneObject* o = engine::CreateObject("Challenge");
    o->AddComponent<ChallengeRun>()->seed = seed;
    EventsController::OnTapToPlay.Raise();
    StepSeconds(seconds);
    EventsController::OnGameOver.Raise(reason);
    engine::DestroyImmediate(o);
  }
};

TEST_F(ChallengeRunTest, ALossKeepsTheChallengeAWinEndsItAndOnlyABetterTimeIsKept) {
  Play(20261224, 2, Reason::Lose);
  EXPECT_TRUE(ChallengeMode::active());
  EXPECT_FALSE(ChallengeMode::Best(20261224)) << "a loss is no result";

  Play(20261224, 5, Reason::Win);
  EXPECT_FALSE(ChallengeMode::active()) << "the next load is the saved level";
  auto best = ChallengeMode::Best(20261224);
  ASSERT_TRUE(best);
  EXPECT_NEAR(best->seconds, 5, 0.1f);
  EXPECT_NEAR(store_->GetFloat(ChallengeMode::TimeKey(20261224)), 5, 0.1f);

  Play(20261224, 8, Reason::Win);  // as many segments (none here), slower: not kept
  EXPECT_NEAR(ChallengeMode::Best(20261224)->seconds, 5, 0.1f);
  Play(20261224, 3, Reason::Win);
  EXPECT_NEAR(ChallengeMode::Best(20261224)->seconds, 3, 0.1f);
  EXPECT_FALSE(ChallengeMode::Best(20261225)) << "each seed has its own best";
}

TEST_F(ChallengeRunTest, MoreSegmentsBeatAFasterTime) {
  EXPECT_TRUE(ChallengeMode::Record(7, {20, 50}));
  EXPECT_FALSE(ChallengeMode::Record(7, {19, 10}));
  EXPECT_TRUE(ChallengeMode::Record(7, {21, 90}));
  EXPECT_EQ(ChallengeMode::Best(7)->segments, 21);
  EXPECT_THROW(ChallengeMode::Begin(0), std::invalid_argument);
}

}  // namespace
