// A fat snake smashing the shipped wall, drawn on the real GL path (offscreen): the pictures before
// and after are written next to the test (wall_before.png, wall_shatter.png), and the brick
// colour must have spread from the wall's outline over the frame as the pieces fly.
#include <gtest/gtest.h>

#include "tests/support/OffscreenWindow.h"

#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "engine/render/Camera.h"
#include "engine/render/GLBackend.h"
#include "engine/render/Light.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Texture2D.h"
#include "engine/render/Window.h"
#include "game/world/Obstacle.h"
#include "tests/game/world/WorldFixture.h"

namespace worldtest {
namespace {

engine::Window* ShotWindow() { return testsupport::OffscreenWindow(720, 480); }

class WallShatterShotTest : public WorldFixture {
 protected:
  SceneObject* Block(const std::string& name, const Vector3& centre, const Vector3& size, const engine::Color& c) {
    SceneObject* o = runtime().CreateObject(name);
    o->SetStatic(true);
    o->transform().SetPosition(centre);
    o->AddComponent<engine::BoxCollider>()->SetSize(size);
    o->AddComponent<engine::MeshFilter>()->SetSharedMesh(engine::PrimitiveMeshes::Box(size));
    auto m = std::make_shared<engine::Material>();
    m->SetColor("_BaseColor", c);
    o->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(m);
    return o;
  }
  // Pixels whose colour is near the bricks' (reddish, brighter than the road): their count and
  // the area of the box around them.
  static std::pair<int, int> BrickSpread(const engine::Texture2D& shot) {
    int n = 0, x0 = shot.width(), y0 = shot.height(), x1 = -1, y1 = -1;
    for (int y = 0; y < shot.height(); ++y)
      for (int x = 0; x < shot.width(); ++x) {
        engine::Color c = shot.GetPixel(x, y);
        if (c.r > 0.35f && c.r > c.g * 1.6f && c.r > c.b * 1.8f) {
          ++n;
          x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
        }
      }
    return {n, n ? (x1 - x0 + 1) * (y1 - y0 + 1) : 0};
  }
};

TEST_F(WallShatterShotTest, AFatSnakeShattersTheWall) {
  engine::Window* window = ShotWindow();
  ASSERT_NE(window, nullptr) << "no offscreen GL window";
  auto& render = runtime().Module<engine::RenderSystem>();
  auto gl = std::make_unique<engine::GLBackend>(*window);
  ASSERT_TRUE(gl->ok());
  render.SetBackend(std::move(gl));
  engine::RenderSettings::Reset();
  engine::RenderSettings::ambientLight = engine::Color(0.42f, 0.45f, 0.52f, 1);

  // A piece of wide road: floor between two low walls, grass beyond.
  Block("Grass", {0, -0.6f, 4}, {30, 1, 40}, engine::Color(0.36f, 0.62f, 0.3f, 1));
  Block("Road", {0, -0.25f, 4}, {3.6f, 0.5f, 30}, engine::Color(0.55f, 0.56f, 0.6f, 1));
  for (float side : {-1.0f, 1.0f})
    Block("Road wall", {side * 1.925f, 0.05f, 4}, {0.25f, 0.6f, 30}, engine::Color(0.47f, 0.48f, 0.53f, 1));
  SceneObject* cam = runtime().CreateObject("Main Camera");
  cam->SetTag("MainCamera");
  cam->transform().SetPosition({3.6f, 2.6f, -3.2f});
  cam->transform().LookAt({-0.2f, 0.7f, 2.4f});
  auto* camera = cam->AddComponent<engine::Camera>();
  camera->fieldOfView = 55;
  camera->backgroundColor = engine::Color(0.56f, 0.78f, 0.95f, 1);
  SceneObject* sun = runtime().CreateObject("Sun");
  sun->transform().SetEulerAngles({50, -30, 0});
  auto* light = sun->AddComponent<engine::Light>();
  light->intensity = 1.1f;
  light->shadows = engine::LightShadows::Soft;
  light->shadowStrength = 0.6f;

  auto tpl = db_->Load<engine::ObjectTemplate>("world/Wall.template.json");
  ASSERT_TRUE(tpl);
  SceneObject* wall = engine::Instantiate(tpl, Vector3(0, 0, 2.5f), Quaternion(1, 0, 0, 0));
  Destructionobject* prop = wall->GetComponentInChildren<Destructionobject>();
  ASSERT_NE(prop, nullptr);

  SnakeController* snake = Snake(Vector3(0, 0.45f, -1.5f));
  ASSERT_NE(snake, nullptr);
  snake->isLarge = true;  // fat: no touch area here, so the size is set by hand
  for (auto& f : SnakeBuilder::get->snakeFragments) f->transform()->SetLocalScale(Vector3(1.5f));
  StepFrames(10);

  const std::filesystem::path dir = std::filesystem::current_path();
  engine::Texture2D before, after;
  ASSERT_TRUE(render.ReadScreen(before));
  ASSERT_TRUE(render.SaveScreenshot((dir / "wall_before.png").string()));

  auto* driver = runtime().CreateObject("Driver")->AddComponent<FixedDriver>();
  engine::Ref<SnakeController> head = snake;
  driver->step = [head] {
    if (!head) return;
    RigidBody* body = head->GetComponent<RigidBody>();
    Vector3 v = body->velocity();
    body->SetVelocity(Vector3(v.x, v.y, 4.5f));
  };
  ASSERT_TRUE(StepUntil([&] { return prop->isDead; }, 150));
  StepFrames(14);  // the pieces in flight
  ASSERT_TRUE(render.ReadScreen(after));
  ASSERT_TRUE(render.SaveScreenshot((dir / "wall_shatter.png").string()));
  std::cout << "pictures: " << (dir / "wall_before.png") << ", " << (dir / "wall_shatter.png") << "\n";

  auto [bricksBefore, areaBefore] = BrickSpread(before);
  auto [bricksAfter, areaAfter] = BrickSpread(after);
  EXPECT_GT(bricksBefore, 2000) << "the wall is in view";
  EXPECT_GT(bricksAfter, 300) << "the pieces are in view";
  EXPECT_GT(areaAfter, areaBefore) << "the pieces spread beyond the wall's outline";
  EXPECT_FALSE(prop->GetComponent<engine::MeshRenderer>()->enabled());
}

}  // namespace
}  // namespace worldtest
