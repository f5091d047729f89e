// Scenery that comes between the camera and the snake's head fades see-through and comes back
// once clear; props off the sight line and gameplay objects are never touched. On the GL path the
// head shows through a tower standing right in front of it.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <ostream>
#include <string>

#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture2D.h"
#include "game/level/LocationController.h"
#include "game/snake/SceneryFader.h"
#include "tests/game/snake/SnakeFixture.h"
#include "tests/game/snake/SnakeShot.h"

namespace snaketest {
namespace {

struct BoxCase {
  const char* name;
  Vector3 a, b;
  float margin;
  bool near;
};
std::ostream& operator<<(std::ostream& os, const BoxCase& c) { return os << c.name; }

class SegmentNearBoxTest : public testing::TestWithParam<BoxCase> {};

// The unit box around the origin.
TEST_P(SegmentNearBoxTest, TellsWhetherTheSegmentPassesWithinTheMargin) {
  const BoxCase& c = GetParam();
  const engine::Bounds box{Vector3(0), Vector3(1)};
  EXPECT_EQ(SceneryFader::SegmentNearBox(c.a, c.b, box, c.margin), c.near);
  EXPECT_EQ(SceneryFader::SegmentNearBox(c.b, c.a, box, c.margin), c.near) << "either way round";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SegmentNearBoxTest,
    testing::Values(BoxCase{"Through", {-5, 0, 0}, {5, 0, 0}, 0, true},
                    BoxCase{"StopsShort", {-5, 0, 0}, {-1.5f, 0, 0}, 0, false},
                    BoxCase{"StopsShortWithinTheMargin", {-5, 0, 0}, {-1.5f, 0, 0}, 1, true},
                    BoxCase{"PassesBeside", {-5, 2, 0}, {5, 2, 0}, 0, false},
                    BoxCase{"PassesBesideWithinTheMargin", {-5, 2, 0}, {5, 2, 0}, 1.5f, true},
                    BoxCase{"Diagonal", {-5, -5, -5}, {5, 5, 5}, 0, true},
                    BoxCase{"DiagonalPastTheCorner", {-3, 0, 5.5f}, {5.5f, 0, -3}, 0, false},
                    BoxCase{"StartsInside", {0.5f, 0.5f, 0}, {9, 9, 9}, 0, true},
                    BoxCase{"APointInside", {0.2f, 0, 0}, {0.2f, 0, 0}, 0, true}),
    [](const testing::TestParamInfo<BoxCase>& i) { return std::string(i.param.name); });

class SceneryFaderTest : public SnakeFixture {
 protected:
  // A straight track whose object is the location root, with its scenery group; a location
  // loader kept asleep names it as the main spline. The snake's head sits at the origin, the
  // camera behind it looks at it, with the fader on.
  void SetUp() override {
    SnakeFixture::SetUp();
    Spline* track = BuildTrack({{{0, 0, 0}, {0, 0, 6}}, {{0, 0, 30}, {0, 0, 36}}});
    SceneObject* loaderObject = runtime().CreateObject("Level");
    loaderObject->SetActive(false);
    auto* loader = loaderObject->AddComponent<LocationController>();
    loader->mainLevelSpline = track;
    LocationController::get = loader;
    scenery = runtime().CreateObject("Scenery", track->transform());
    snake = SpawnSnake(Vector3(0, 0.3f, 0));
    ASSERT_TRUE(snake);
    SceneObject* eye = runtime().CreateObject("Main Camera");
    eye->SetTag("MainCamera");
    eye->transform().SetPosition({0, 5.5f, -5.2f});
    eye->transform().LookAt(Vector3(0, 0.3f, 0));
    camera = eye->AddComponent<engine::Camera>();
    camera->backgroundColor = engine::Color(0.56f, 0.78f, 0.95f, 1);
    fader = eye->AddComponent<SceneryFader>();
  }

  // A tall grey box standing under `parent`.
  engine::MeshRenderer* Tower(const std::string& name, const Vector3& at, SceneObject* parent) {
    SceneObject* o = StaticBox(name, at, Vector3(2, 8, 2), engine::Color(0.6f, 0.6f, 0.62f, 1));
    o->transform().SetParent(&parent->transform());
    return o->GetComponent<engine::MeshRenderer>();
  }

  SceneObject* scenery = nullptr;
  SnakeController* snake = nullptr;
  engine::Camera* camera = nullptr;
  SceneryFader* fader = nullptr;
};

TEST_F(SceneryFaderTest, APropInTheWayFadesAndComesBackOnceClear) {
  // Halfway between camera and head; one well off to the side; a gameplay object in the way.
  engine::MeshRenderer* inTheWay = Tower("Tower", {0, 2, -2.6f}, scenery);
  engine::MeshRenderer* aside = Tower("Tower aside", {12, 2, 0}, scenery);
  SceneObject* world = runtime().CreateObject("World objects");
  engine::MeshRenderer* wall = Tower("Wall", {0.5f, 2, -3}, world);
  const auto own = inTheWay->sharedMaterial(), asideOwn = aside->sharedMaterial(), wallOwn = wall->sharedMaterial();
  const float baseAlpha = own->GetColor("_BaseColor").a;

  StepFrame();
  const engine::Material* m = inTheWay->DrawMaterial();
  EXPECT_EQ(m->renderQueue(), engine::Shader::kQueueTransparent) << "drawn see-through from the first frame";
  EXPECT_LT(m->GetColor("_BaseColor").a, baseAlpha);
  EXPECT_GT(m->GetColor("_BaseColor").a, fader->fadedAlpha) << "a fade, not a cut";
  StepSeconds(fader->fadeSeconds + 0.05f);
  m = inTheWay->DrawMaterial();
  EXPECT_EQ(m->shader()->name(), "LitFade");
  EXPECT_FLOAT_EQ(m->GetColor("_BaseColor").a, baseAlpha * fader->fadedAlpha);
  EXPECT_EQ(glm::vec3(m->GetColor("_BaseColor").r, m->GetColor("_BaseColor").g, m->GetColor("_BaseColor").b),
            glm::vec3(own->GetColor("_BaseColor").r, own->GetColor("_BaseColor").g, own->GetColor("_BaseColor").b))
      << "its own colour";
  EXPECT_EQ(own->shader()->name(), "Lit") << "the prop's own material is left alone";
  EXPECT_EQ(aside->sharedMaterial(), asideOwn);
  EXPECT_EQ(wall->sharedMaterial(), wallOwn) << "gameplay objects are never faded";
  EXPECT_EQ(fader->fadedCount(), 1);

  // The time scale does not hold the fade: it is for the eye.
  inTheWay->transform()->SetPosition({-12, 2, 0});
  engine::Time::SetTimeScale(0);
  StepSeconds(fader->fadeSeconds + 0.05f);
  engine::Time::SetTimeScale(1);
  EXPECT_EQ(inTheWay->sharedMaterial(), own) << "back on its own material once clear";
  EXPECT_EQ(fader->fadedCount(), 0);

  // Given another material meanwhile, it fades as that one (colour, glow) and comes back to it.
  auto red = Colored(engine::Color(0.9f, 0.1f, 0.1f, 1));
  red->EnableKeyword("_EMISSION");
  inTheWay->SetSharedMaterial(red);
  inTheWay->transform()->SetPosition({0, 2, -2.6f});
  StepSeconds(fader->fadeSeconds + 0.05f);
  EXPECT_EQ(inTheWay->DrawMaterial()->GetColor("_BaseColor"), engine::Color(0.9f, 0.1f, 0.1f, fader->fadedAlpha));
  EXPECT_TRUE(inTheWay->DrawMaterial()->IsKeywordEnabled("_EMISSION"));
  inTheWay->transform()->SetPosition({-12, 2, 0});
  StepSeconds(fader->fadeSeconds + 0.05f);
  EXPECT_EQ(inTheWay->sharedMaterial(), red);
}

TEST_F(SceneryFaderTest, TheHeadShowsThroughATowerInFrontOfItOnScreen) {
  ASSERT_TRUE(DrawWithGL(runtime()));
  Tower("Tower", {0, 2, -2.6f}, scenery);

  auto headPixel = [&] {
    engine::Texture2D shot;
    EXPECT_TRUE(engine::RenderSystem::Current()->ReadScreen(shot));
    Vector3 s = camera->WorldToScreenPoint(snake->transform()->position());
    return shot.GetPixel(static_cast<int>(s.x), static_cast<int>(s.y));
  };

  fader->SetEnabled(false);
  StepSeconds(0.3f);
  const engine::Color hidden = headPixel();
  EXPECT_FALSE(IsSkin(hidden)) << "without the fader the tower hides the head";
  fader->SetEnabled(true);
  StepSeconds(0.3f);
  const engine::Color shown = headPixel();
  EXPECT_TRUE(IsSkin(shown)) << "the head through the faded tower: " << shown.r << " " << shown.g << " " << shown.b;
}

}  // namespace
}  // namespace snaketest
