// The finish run on the shipped first location: the snake, held thin, is pushed over the finish;
// every segment counts once; the waits run on real time whatever the time scale.
#include <gtest/gtest.h>

#include "engine/core/Time.h"
#include "game/core/CoreController.h"
#include "game/core/EventsController.h"
#include "game/snake/S_Fragment.h"
#include "game/snake/SnakeBuilder.h"
#include "game/snake/SnakeController.h"
#include "game/ui/UIController.h"
#include "game/ui/UIPanel.h"
#include "game/ui/UIPlayRect.h"
#include "tests/support/GameFixture.h"

namespace {

class FinishTest : public testsupport::GameFixture, public ::testing::WithParamInterface<float> {
 protected:
  struct Times {
    double won = -1, firstSegment = -1, lastSegment = -1, winShown = -1;
    int segmentEvents = 0;
    size_t segmentsAtWin = 0;
  };

  // Plays location 1 to its win screen: thin on the whole run (a thin snake never scrapes), the
  // time scale `scale` from the moment the level is won.
  Times PlayToWin(float scale) {
    StartGame();
    StepSeconds(1.5f);
    EXPECT_TRUE(CoreController::get);
    CoreController::get->StartGame();
    Times t;
    auto now = [&] { return runtime().time().realTime; };
    struct Hooks {
      Times* t;
      testsupport::GameFixture* f;
      float scale;
      std::function<double()> now;
      void Over(EventsController::EGameOverReason r) {
        if (r != EventsController::EGameOverReason::Win) return;
        t->won = now();
        t->segmentsAtWin = SnakeBuilder::get->snakeFragments.size();
        engine::Time::SetTimeScale(scale);
      }
      void Segment() {
        if (t->firstSegment < 0) t->firstSegment = now();
        t->lastSegment = now();
        ++t->segmentEvents;
      }
    } hooks{&t, this, scale, now};
    EventsController::OnGameOver.Add(&hooks, &Hooks::Over);
    EventsController::OnSnakeFragEnterFinish.Add(&hooks, &Hooks::Segment);
    bool listening = false;
    for (int frame = 0; frame < 60 * 120 && t.winShown < 0; ++frame) {
      if (UIPlayRect::get && t.won < 0) UIPlayRect::get->pressed = true;
      if (!listening && UIController::get && UIController::get->winPanel) {
        UIController::get->winPanel->OnShow.AddListener([&t, now] {
          if (t.winShown < 0) t.winShown = now();
        });
        listening = true;
      }
      StepFrame();
    }
    EventsController::OnGameOver.Remove(&hooks, &Hooks::Over);
    EventsController::OnSnakeFragEnterFinish.Remove(&hooks, &Hooks::Segment);
    return t;
  }
};

TEST_P(FinishTest, EverySegmentCountsOnceAndTheWaitsAreRealTime) {
  Times t = PlayToWin(GetParam());
  ASSERT_GE(t.won, 0) << "the level was not won";
  ASSERT_GE(t.winShown, 0) << "the win screen never came";
  EXPECT_EQ(static_cast<size_t>(t.segmentEvents), t.segmentsAtWin);
  EXPECT_EQ(static_cast<size_t>(t.segmentEvents), SnakeBuilder::get->snakeFragments.size());
  for (auto& f : SnakeBuilder::get->snakeFragments) EXPECT_TRUE(f->enteredFinish);
  EXPECT_TRUE(SnakeController::get->finishLogic);
  // 0.5 s of real time before the run, 1 s after the last segment, at either time scale.
  EXPECT_GE(t.firstSegment - t.won, 0.5 - 1e-3);
  // The head is within a metre of the end when the level is won: it passes soon after the wait
  // (slowed by the time scale, the wait itself not).
  EXPECT_LT(t.firstSegment - t.won, 0.5 + 0.5 / GetParam());
  EXPECT_GE(t.winShown - t.lastSegment, 1.0 - 1e-3);
  EXPECT_LT(t.winShown - t.lastSegment, 1.0 + 0.5);
  engine::Time::SetTimeScale(1);
}

INSTANTIATE_TEST_SUITE_P(TimeScales, FinishTest, ::testing::Values(1.0f, 0.2f));

}  // namespace
