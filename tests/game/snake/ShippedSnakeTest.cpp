// The snake as the game ships it: in the game scene at the origin, facing +z, six segments, the
// follow camera on the main camera, and, once the location is loaded and the player taps, a run
// along the location's main spline.
#include <gtest/gtest.h>

#include "game/core/CoreController.h"
#include "game/level/LevelPrefab.h"
#include "game/snake/CameraController.h"
#include "game/snake/SnakeBuilder.h"
#include "game/snake/SnakeController.h"
#include "game/track/Spline.h"
#include "tests/support/GameFixture.h"

namespace {

using engine::Vector3;

class ShippedSnakeTest : public testsupport::GameFixture {};

TEST_F(ShippedSnakeTest, GameSceneHasTheSnakeAndTheFollowCamera) {
  StartGame();
  StepFrames(5);  // the rig's reload has happened
  SnakeController* snake = SnakeController::get.Get();
  ASSERT_TRUE(snake);
  EXPECT_EQ(runtime().FindObjectsOfType<SnakeController>().size(), 1u);
  ASSERT_TRUE(SnakeBuilder::get);
  EXPECT_EQ(SnakeBuilder::get->snakeFragments.size(), 6u);
  EXPECT_LT(glm::length(Vector3(snake->transform()->position().x, 0, snake->transform()->position().z)), 0.3f);
  EXPECT_GT(glm::dot(snake->transform()->forward(), Vector3(0, 0, 1)), 0.99f);
  CameraController* cam = CameraController::get.Get();
  ASSERT_TRUE(cam);
  EXPECT_EQ(cam->gameObject()->name(), "Main Camera");
  EXPECT_EQ(cam->target.Get(), snake->gameObject());

  // With a location loaded, a tap sends the snake along its main spline.
  StepSeconds(2);
  Spline* spline = LevelPrefab::get ? LevelPrefab::get->m_spline.Get() : nullptr;
  if (!spline || spline->curves.empty()) GTEST_SKIP() << "no location in the game scene yet";
  CoreController::get->StartGame();
  StepSeconds(3);
  EXPECT_EQ(CoreController::gameState, EGameState::Game);
  EXPECT_GT(snake->curDistanceInCurv, 8);
  Vector3 head = snake->transform()->position();
  Vector3 onTrack = spline->GetProjectionSample(head).location;
  EXPECT_LT(glm::distance(Vector3(head.x, 0, head.z), Vector3(onTrack.x, 0, onTrack.z)), 1.5f);
  EXPECT_LT(std::abs(head.y - onTrack.y), 1.0f);
}

}  // namespace
