// The first location, played by the autopilot at 60 frames a second over 50 physics steps a
// second: every frame drawn while the snake runs shows the head somewhere new, on screen and in
// the world, and the camera moved too (no frame repeats the one before, hardly one moves a
// whole step at once); what play reads of the head is the physics step's pose.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "app/Autopilot.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "game/core/CoreController.h"
#include "game/core/PlayerData.h"
#include "game/level/LocationController.h"
#include "game/snake/SnakeController.h"
#include "tests/support/GameFixture.h"

using engine::Vector3;

namespace {

// What each drawn frame shows of the head: its place on screen and in the world.
struct DrawnHead {
  Vector3 screen{0};
  Vector3 world{0};
  Vector3 camera{0};
  bool running = false;  // in play, the head moving faster than 1 m/s
};

class HeadOnScreen : public engine::FrameHook {
 public:
  std::vector<DrawnHead> frames;
  int playReadsDrawnPose = 0;  // frames after which play would have read a pose between steps

  void OnRender() override {
    engine::Camera* camera = engine::Camera::main();
    SnakeController* snake = SnakeController::get.Get();
    if (!camera || !snake) return;
    DrawnHead d;
    d.world = snake->transform()->position();
    d.screen = camera->WorldToScreenPoint(d.world);
    d.camera = camera->transform()->position();
    auto* body = snake->GetComponent<engine::RigidBody>();
    d.running = CoreController::gameState == EGameState::Game && body && glm::length(body->velocity()) > 1.0f;
    frames.push_back(d);
  }
  void OnFrameEnd() override {
    SnakeController* snake = SnakeController::get.Get();
    auto* body = snake ? snake->GetComponent<engine::RigidBody>() : nullptr;
    if (body && snake->transform()->position() != body->position()) ++playReadsDrawnPose;
  }
};

class SmoothMotionTest : public testsupport::GameFixture {};

TEST_F(SmoothMotionTest, EveryDrawnFrameOfAPlayedLocationMovesTheHead) {
  fps = 60;
  runtime().Module<engine::RenderSystem>().SetHeadlessSize(540, 960);  // the game's portrait screen
  PlayerData::setCurSceneIndex(0);
  LocationController::locationIndex = 0;
  Autopilot pilot;
  pilot.tapResultScreens = false;
  HeadOnScreen seen;
  runtime().AddHook(&pilot);
  runtime().AddHook(&seen);
  StartGame();
  for (int frame = 0; frame < 60 * 120 && CoreController::gameState != EGameState::GameOver; ++frame) StepFrame();
  runtime().RemoveHook(&seen);
  runtime().RemoveHook(&pilot);
  ASSERT_EQ(CoreController::gameState, EGameState::GameOver) << "the autopilot did not finish the location";

  int running = 0, still = 0, headStill = 0, cameraStill = 0, jumps = 0;
  std::vector<float> moves;
  for (size_t i = 1; i < seen.frames.size(); ++i) {
    const DrawnHead &a = seen.frames[i - 1], &b = seen.frames[i];
    if (!a.running || !b.running) continue;
    ++running;
    const float onScreen = glm::length(Vector3(b.screen.x - a.screen.x, b.screen.y - a.screen.y, 0));
    if (onScreen < 0.01f) ++still;  // pixels: the frame repeats the one before
    if (glm::distance(a.world, b.world) < 1e-4f) ++headStill;
    if (glm::distance(a.camera, b.camera) < 1e-4f) ++cameraStill;
    moves.push_back(glm::distance(a.world, b.world));
  }
  ASSERT_GT(running, 600);
  std::vector<float> sorted = moves;
  std::sort(sorted.begin(), sorted.end());
  const float typical = sorted[sorted.size() / 2];
  // A frame drawn on the step pose after one without a step moves the head a whole step, 6/5 of
  // a frame's way; drawn between steps every frame moves about one frame's way.
  for (float m : moves)
    if (m > typical * 1.6f) ++jumps;
  std::printf("%d running frames, %d still on screen, %d with the head still, %d with the camera still, %d jumps, "
              "typical %.4f m a frame\n",
              running, still, headStill, cameraStill, jumps, typical);
  // The follow camera can, now and then, carry the head to the very pixel it was on while both
  // move; a frame without motion (the fault) repeats every sixth frame or so.
  EXPECT_LE(still, running / 500) << "frames that show the head where the frame before did";
  EXPECT_EQ(headStill, 0) << "frames that draw the head where the frame before did";
  EXPECT_EQ(cameraStill, 0) << "frames that show the camera where the frame before did";
  EXPECT_LT(jumps, running / 100) << "frames that move the head a whole step at once";
  EXPECT_EQ(seen.playReadsDrawnPose, 0) << "after a frame the head's transform is not the step's pose";
}

}  // namespace
