// The eighth location drawn with OpenGL while the autopilot plays it: the thin snake on a narrow
// piece, the same snake flashing as it does when hurt, and the fat snake each show colours
// clearly apart from each other and from the narrow road under them.
#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "app/Autopilot.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Texture2D.h"
#include "game/core/CoreController.h"
#include "game/core/PlayerData.h"
#include "game/level/LocationController.h"
#include "game/snake/S_Fragment.h"
#include "game/snake/SnakeBuilder.h"
#include "game/snake/SnakeController.h"
#include "game/ui/UIPlayRect.h"
#include "tests/game/snake/SnakeShot.h"
#include "tests/support/GameFixture.h"
#include "tests/support/GoldenImage.h"

using engine::Color;
using engine::Vector3;

namespace snaketest {
namespace {

float Apart(const Color& a, const Color& b) {
  return glm::length(Vector3(a.r - b.r, a.g - b.g, a.b - b.b));
}

class SnakeColoursTest : public testsupport::GameFixture {
 protected:
  // The drawn colour at a world point, from the last frame.
  Color At(const engine::Texture2D& shot, const Vector3& world) {
    Vector3 s = engine::Camera::main()->WorldToScreenPoint(world);
    return shot.GetPixel(static_cast<int>(s.x), static_cast<int>(s.y));
  }
  // The middle of the second segment: clear of the head's eyes.
  static Vector3 Body() { return SnakeBuilder::get->snakeFragments[1]->transform()->position(); }
  void Save(const engine::Texture2D& shot, const char* name) {
    auto file = testsupport::TestOutputPath(name);
    shot.SavePNG(file.string());
    std::printf("frame written to %s\n", file.string().c_str());
  }
};

TEST_F(SnakeColoursTest, ThinFatAndHurtAreApartFromEachOtherAndFromTheNarrowRoad) {
  fps = 60;
  ASSERT_TRUE(DrawWithGL(runtime()));
  PlayerData::setCurSceneIndex(7);
  LocationController::locationIndex = 7;
  Autopilot pilot;
  pilot.tapResultScreens = false;
  runtime().AddHook(&pilot);
  StartGame();

  // The autopilot holds the snake thin exactly while it runs a narrow piece.
  Color thin, fat, hurt, road;
  bool haveThin = false, haveFat = false;
  float thinFor = 0, fatFor = 0;
  engine::Texture2D shot;
  for (int frame = 0; frame < 60 * 60 && !(haveThin && haveFat); ++frame) {
    StepFrame();
    if (CoreController::gameState != EGameState::Game || !SnakeController::get || !SnakeBuilder::get ||
        SnakeBuilder::get->snakeFragments.size() < 3)
      continue;
    const bool isThin = UIPlayRect::get && UIPlayRect::get->pressed && !SnakeController::get->isLarge;
    thinFor = isThin ? thinFor + 1.0f / 60 : 0;
    fatFor = SnakeController::get->isLarge ? fatFor + 1.0f / 60 : 0;
    // A second and more in one size: the colour blend has settled.
    if (!haveThin && thinFor > 1.2f) {
      ASSERT_TRUE(engine::RenderSystem::Current()->ReadScreen(shot));
      Save(shot, "snake_thin_on_narrow.png");
      S_Fragment* mid = SnakeBuilder::get->snakeFragments[1].Get();
      const Vector3 side = mid->transform()->right() * 0.4f;  // road: the walls stand at 0.5 m
      thin = At(shot, Body());
      // The body shades the road on one side: the sunlit side is the road's colour.
      const Color left = At(shot, Body() - side), right = At(shot, Body() + side);
      road = left.r + left.g + left.b > right.r + right.g + right.b ? left : right;
      // Hurt as the builder hurts it, and seen at the top of the flash.
      for (auto& f : SnakeBuilder::get->snakeFragments)
        if (f) f->AnimateDamage(SnakeBuilder::get->damageColor);
      for (int k = 0; k < 6; ++k) StepFrame();
      ASSERT_TRUE(engine::RenderSystem::Current()->ReadScreen(shot));
      Save(shot, "snake_hurt_on_narrow.png");
      hurt = At(shot, Body());
      haveThin = true;
    }
    if (!haveFat && fatFor > 1.5f) {
      ASSERT_TRUE(engine::RenderSystem::Current()->ReadScreen(shot));
      Save(shot, "snake_fat.png");
      fat = At(shot, Body());
      haveFat = true;
    }
  }
  runtime().RemoveHook(&pilot);
  ASSERT_TRUE(haveThin) << "the snake never ran thin along a narrow piece";
  ASSERT_TRUE(haveFat);
  struct Named {
    const char* name;
    Color c;
  };
  const std::vector<Named> colours = {
      {"thin", thin}, {"fat", fat}, {"hurt", hurt}, {"narrow road", road}};
  for (const Named& n : colours) std::printf("%s: %.2f %.2f %.2f\n", n.name, n.c.r, n.c.g, n.c.b);
  // A clear margin: a quarter of the way from black to white, in every pair.
  for (size_t i = 0; i < 3; ++i)
    for (size_t j = i + 1; j < colours.size(); ++j)
      EXPECT_GT(Apart(colours[i].c, colours[j].c), 0.25f) << colours[i].name << " against " << colours[j].name;
}

}  // namespace
}  // namespace snaketest
