// What the player sees: a fat snake on a curve, from the follow camera, on the real GL path
// (offscreen). The body must read as one continuous bending tube: every point along the chain of
// segment centres, joints included, shows the snake's skin, and the pixels just beside the body
// show the road. The frame is written to the test output folder for a look.
#include <gtest/gtest.h>

#include "tests/support/GoldenImage.h"
#include "tests/support/OffscreenWindow.h"

#include <cstdlib>
#include <filesystem>

#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Texture2D.h"
#include "game/snake/CameraController.h"
#include "tests/game/snake/SnakeFixture.h"
#include "tests/game/snake/SnakeShot.h"

namespace snaketest {
namespace {

class SnakeLookTest : public SnakeFixture {};

TEST_F(SnakeLookTest, FatSnakeOnACurveIsOneContinuousBody) {
  ASSERT_TRUE(DrawWithGL(runtime()));

  Spline* track = BuildCurvyTrack();
  SnakeController* snake = SpawnSnake(Vector3(0, 0.3f, 0), R"({"startSegmentsCount": 5})");
  ASSERT_TRUE(snake);

  SceneObject* camObject = runtime().CreateObject("Main Camera");
  camObject->SetTag("MainCamera");
  camObject->transform().SetPosition({0, 10, -8});
  camObject->transform().SetRotation(engine::math::Euler({50, 0, 0}));
  auto* cam = camObject->AddComponent<engine::Camera>();
  cam->backgroundColor = engine::Color(0.56f, 0.78f, 0.95f, 1);
  auto* follow = camObject->AddComponent<CameraController>();
  follow->target = snake->gameObject();
  follow->autoSideOffset = true;
  follow->maxCamDist = 4;

  StepSeconds(1.5f);
  Tap();
  // Into the second bend, fat (the touch area is not held).
  while (snake->curDistanceInCurv < 36 && CoreController::gameState == EGameState::Game) StepFrame();
  ASSERT_EQ(CoreController::gameState, EGameState::Game);
  ASSERT_TRUE(snake->isLarge);

  engine::Texture2D shot;
  ASSERT_TRUE(engine::RenderSystem::Current()->ReadScreen(shot));
  auto file = testsupport::TestOutputPath("snake_fat_on_curve.png");
  shot.SavePNG(file.string());
  std::printf("frame written to %s\n", file.string().c_str());

  // Along the chain of segment centres, from the head to the tail, at small steps.
  auto pixel = [&](const Vector3& world) {
    Vector3 s = cam->WorldToScreenPoint(world);
    return shot.GetPixel(static_cast<int>(s.x), static_cast<int>(s.y));
  };
  std::vector<S_Fragment*> segs = Segments();
  ASSERT_EQ(segs.size(), 8u);
  int samples = 0, skin = 0;
  for (size_t i = 0; i + 1 < segs.size(); ++i) {
    Vector3 a = segs[i]->transform()->position(), b = segs[i + 1]->transform()->position();
    for (int k = 0; k < 8; ++k) {
      ++samples;
      if (IsSkin(pixel(glm::mix(a, b, k / 8.0f)))) ++skin;
    }
  }
  EXPECT_EQ(skin, samples) << "gaps along the body";
  // Beside the body (1.2 m to the side of the middle segment): road, not skin.
  S_Fragment* mid = segs[segs.size() / 2];
  Vector3 side = mid->transform()->right() * 1.2f;
  EXPECT_FALSE(IsSkin(pixel(mid->transform()->position() + side)));
  EXPECT_FALSE(IsSkin(pixel(mid->transform()->position() - side)));
  (void)track;
}

}  // namespace
}  // namespace snaketest
