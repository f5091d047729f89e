// The touch area: press, drag and release through the UI event system, and two fingers.
#include <gtest/gtest.h>

#include "engine/input/InputSystem.h"
#include "engine/render/NullBackend.h"
#include "engine/render/RenderSystem.h"
#include "tests/game/snake/SnakeFixture.h"

namespace snaketest {
namespace {

// Pointer events are queued on the input system and take effect in the next StepFrame, so each
// check below follows a frame.
class UIPlayRectTest : public SnakeFixture {
 protected:
  void SetUp() override {
    SnakeFixture::SetUp();
    // The 540 by 960 screen puts the press at (270, 480) in its centre, inside the play area that
    // the fixture stretches over the whole canvas.
    engine::RenderSystem::Current()->SetBackend(std::make_unique<engine::NullBackend>(540, 960));
    input = &runtime().Module<engine::InputSystem>();
    StepFrame();
  }
  engine::InputSystem* input = nullptr;
};

TEST_F(UIPlayRectTest, FindsItsRectangleAndCanvas) {
  EXPECT_EQ(UIPlayRect::get.Get(), playRect);
  EXPECT_EQ(playRect->myRect.Get(), playRect->GetComponent<engine::RectTransform>());
  ASSERT_TRUE(playRect->canvas);
  EXPECT_EQ(playRect->canvas->gameObject()->name(), "Canvas");
  EXPECT_FALSE(playRect->cam);
}

TEST_F(UIPlayRectTest, PressDragAndReleaseSteerTheFlag) {
  struct Case {
    const char* what;
    float handleRange;
    engine::Vector2 drag;  // window pixels
    // The drag vector with its length capped at handleRange: (30, 40) is 50 long, so range 10
    // scales it by 0.2 to (6, 8), while half a pixel stays below range 1 and passes unchanged.
    engine::Vector2 expected;
  } cases[] = {
      {"3 px right, range 1", 1, {3, 0}, {1, 0}},
      {"half a pixel, range 1", 1, {0.5f, 0}, {0.5f, 0}},
      {"diagonal, range 10", 10, {30, 40}, {6, 8}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    playRect->handleRange = k.handleRange;
    const engine::Vector2 at(270, 480);
    input->QueuePointerDown(1, at);
    StepFrame();
    EXPECT_TRUE(playRect->pressed);
    EXPECT_EQ(playRect->startDragPosition, at);
    ASSERT_TRUE(UIPlayRect::currentEventData.has_value());
    input->QueuePointerMove(1, at + k.drag);
    StepFrame();
    EXPECT_TRUE(playRect->pressed);
    EXPECT_NEAR(UIPlayRect::dragDirection.x, k.expected.x, 1e-5f);
    EXPECT_NEAR(UIPlayRect::dragDirection.y, k.expected.y, 1e-5f);
    input->QueuePointerUp(1, at + k.drag);
    StepFrame();
    EXPECT_FALSE(playRect->pressed);
    // The direction and the event data are static, so a release has to reset them or they would
    // carry over into the next case.
    EXPECT_EQ(UIPlayRect::dragDirection, engine::Vector2(0, 0));
    EXPECT_FALSE(UIPlayRect::currentEventData.has_value());
  }
}

TEST_F(UIPlayRectTest, LiftingEitherOfTwoFingersReleases) {
  for (int lifted : {1, 2}) {
    SCOPED_TRACE(lifted);
    input->QueuePointerDown(1, {100, 300});
    input->QueuePointerDown(2, {400, 600});
    StepFrame();
    EXPECT_TRUE(playRect->pressed);
    input->QueuePointerUp(lifted, lifted == 1 ? engine::Vector2(100, 300) : engine::Vector2(400, 600));
    StepFrame();
    // One lifted finger ends the press even though the other is still down.
    EXPECT_FALSE(playRect->pressed);
    // Lifts the remaining finger (3 - 1 = 2, 3 - 2 = 1), so the next pass starts with none down.
    input->QueuePointerUp(3 - lifted, {0, 0});
    StepFrame();
  }
}

TEST_F(UIPlayRectTest, SnakeClearsTheFlagBeforeItsFirstFrame) {
  // A hold left over from before the spawn must not make the new snake start thin.
  playRect->pressed = true;
  BuildTrack({{{0, 0, 0}, {0, 0, 10}}, {{0, 0, 40}, {0, 0, 50}}});
  ASSERT_TRUE(SpawnSnake());
  StepFrame();
  EXPECT_FALSE(playRect->pressed);
  EXPECT_TRUE(SnakeController::get->isLarge);
}

}  // namespace
}  // namespace snaketest
