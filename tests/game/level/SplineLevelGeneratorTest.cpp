// A track generated from a level description: surface splines along +z with the side course of
// the curve, tiled with colliders; items spaced along the motion spline, stones, the finish.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/AnimationCurve.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/data/ObjectTemplate.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/PrimitiveMeshes.h"
#include "game/level/LevelData.h"
#include "game/level/SplineLevelGenerator.h"
#include "game/track/Spline.h"
#include "tests/support/AssetFolderFixture.h"

namespace {

using engine::Vector3;

class SplineLevelGeneratorTest : public testsupport::AssetFolderFixture {
 protected:
  void SetUp() override {
    AssetFolderFixture::SetUp();
    Write("resources/ScorePlatform.template.json", R"({"name": "ScorePlatform", "transform": {"position": [0, 1, 0]}})");
    Write("Buoy.template.json", R"({"name": "Buoy", "transform": {"position": [0, 0.5, 0]}})");
    Write("Reed.template.json", R"({"name": "Reed"})");
    Write("Stone.template.json", R"({"name": "Stone"})");
  }
  std::shared_ptr<engine::ObjectTemplate> Template(const std::string& path) {
    return db->Load<engine::ObjectTemplate>(path);
  }
  // A generator with one surface (a road slab) and, optionally, a second one lifted by `offset`.
  SplineLevelGenerator* Generator(bool twoSurfaces = false) {
    auto* g = engine::CreateObject("Generator")->AddComponent<SplineLevelGenerator>();
    g->generateSurface = true;
    auto slab = engine::PrimitiveMeshes::Box({6, 0.2f, 10});
    g->surfaces.push_back({"Water", slab, nullptr, Vector3(0), 4, 0});
    if (twoSurfaces) g->surfaces.push_back({"Banks", slab, nullptr, Vector3(0, 1, 5), 0, 0});
    return g;
  }
  std::shared_ptr<LevelData> Data(float length, engine::AnimationCurve course) {
    auto d = std::make_shared<LevelData>();
    d->length = length;
    d->topView = std::move(course);
    return d;
  }
};

TEST_F(SplineLevelGeneratorTest, SurfacesFollowTheCourseEveryTenMetresFromTheOrigin) {
  SplineLevelGenerator* g = Generator(true);
  g->GenerateLevel(Data(750, engine::AnimationCurve::Linear(0, 0, 1, 1)));
  StepSeconds(0.5f);
  ASSERT_EQ(SplineLevelGenerator::splines.size(), 2u);
  const Spline& water = *SplineLevelGenerator::splines[0];
  EXPECT_EQ(SplineLevelGenerator::motionSpline(), &water);
  ASSERT_EQ(water.nodes.size(), 76u);  // the origin node, then z = 0 ... 740
  EXPECT_EQ(water.nodes[0]->position, Vector3(0));
  EXPECT_EQ(water.nodes[0]->direction, Vector3(0, 0, -0.5f));
  EXPECT_EQ(water.nodes[1]->position, Vector3(0));  // no offset, course 0 at the start: they coincide
  EXPECT_EQ(water.nodes[1]->direction, Vector3(0, 0, 1));
  for (int k = 2; k <= 75; ++k) {
    SCOPED_TRACE(k);
    const Vector3 p = water.nodes[static_cast<size_t>(k)]->position;
    // The node at z = 10 (k - 1) takes its side from progress (k - 2) / 75, times 3.
    EXPECT_NEAR(p.x, 3.0f * static_cast<float>(k - 2) / 75.0f, 1e-4f);
    EXPECT_FLOAT_EQ(p.z, 10.0f * static_cast<float>(k - 1));
  }
  // Arms: 0.215 of the way from the node before to the next position.
  const Vector3 armOf5 = water.nodes[5]->direction - water.nodes[5]->position;
  const Vector3 expected = (Vector3(3.0f * 4 / 75, 0, 50) - water.nodes[4]->position) * 0.215f;
  EXPECT_NEAR(glm::distance(armOf5, expected), 0, 1e-4f);

  const Spline& banks = *SplineLevelGenerator::splines[1];
  EXPECT_EQ(banks.nodes[1]->position, Vector3(0, 1, 5));
  EXPECT_FLOAT_EQ(banks.nodes[75]->position.z, 745);
  // Tiled with a collider, on the surface's layer, casting no shadow.
  engine::SceneObject* surface = water.gameObject();
  EXPECT_EQ(surface->transform().parent(), &g->gameObject()->transform());
  ASSERT_NE(surface->GetComponentInChildren<engine::MeshCollider>(true), nullptr);
  for (auto* r : surface->GetComponentsInChildren<engine::MeshRenderer>(true)) {
    EXPECT_EQ(r->gameObject()->layer(), 4);
    EXPECT_EQ(r->shadowCastingMode, engine::ShadowCastingMode::Off);
  }
  // 740 m of course, and the small loop the two nodes at the origin make.
  const std::string said = "generated surface with length: " + std::to_string(static_cast<int>(water.Length));
  EXPECT_GT(water.Length, 740);
  EXPECT_LT(water.Length, 742.5f);
  bool logged = false;
  for (auto& l : logLines) logged |= l.text.rfind(said, 0) == 0;
  EXPECT_TRUE(logged) << said;

  // A second generation clears the old surfaces first.
  g->GenerateLevel(Data(100, engine::AnimationCurve::Constant(0, 1, 0)));
  StepSeconds(0.5f);
  EXPECT_EQ(g->gameObject()->transform().children().size(), 2u);
}

TEST_F(SplineLevelGeneratorTest, ItemsAreSpacedAlongTheMotionSplineFirstKindFirst) {
  SplineLevelGenerator* g = Generator();
  // Straight ahead to z = 100, after the loop of the two nodes at the origin: a motion spline
  // of about 101 m, 76 m of items in 15 steps of 5 m.
  auto data = Data(110, engine::AnimationCurve::Constant(0, 1, 0));
  g->GenerateLevel(data);
  StepSeconds(0.5f);
  const float loop = SplineLevelGenerator::motionSpline()->Length - 100;
  ASSERT_GT(loop, 0);
  ASSERT_LT(loop, 2.5f);

  struct Case {
    const char* name;
    std::vector<GeneratedObject> kinds;
    std::vector<std::string> expected;  // item names in placement order
  } cases[] = {
      // One kind every 15.2 m (76.2 / 5) from 45 m: at 45 and 60 (steps 9 and 12).
      {"one kind", {{"Buoys", Template("Buoy.template.json"), 5, 2, 0, 45}}, {"Buoy_9", "Buoy_12"}},
      // A kind earlier in the list that qualifies takes the step.
      {"two kinds",
       {{"Reeds", Template("Reed.template.json"), 75, 2, 0, 50}, {"Buoys", Template("Buoy.template.json"), 5, 2, 0, 45}},
       {"Buoy_9", "Reed_10", "Reed_11", "Reed_12", "Reed_13", "Reed_14"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (engine::SceneObject* o : runtime().Objects())
      if (!o->transform().parent() && o != g->gameObject()) engine::DestroyImmediate(o);
    data->objectsToSpawn = c.kinds;
    logLines.clear();
    g->GenerateWaterItems(*data);
    EXPECT_TRUE(Logged("Steps count : 15"));
    std::vector<std::string> names;
    for (engine::SceneObject* o : runtime().Objects())
      if (!o->transform().parent() && o != g->gameObject()) names.push_back(o->name());
    EXPECT_EQ(names, c.expected);
  }
  // Items stand on the surface (the template's own height above the hit), spread across x.
  engine::SceneObject* buoy = nullptr;
  for (engine::SceneObject* o : runtime().Objects())
    if (o->name() == "Buoy_9") buoy = o;
  ASSERT_NE(buoy, nullptr);
  EXPECT_NEAR(buoy->transform().position().y, 0.1f + 0.5f, 1e-3f);
  EXPECT_NEAR(buoy->transform().position().z, 45 - loop, 0.05f);
  EXPECT_LE(std::fabs(buoy->transform().position().x), 10.0f);
}

TEST_F(SplineLevelGeneratorTest, NineStonesWhateverTheRayFindsAndTheFinishAtTheEnd) {
  SplineLevelGenerator* g = Generator();
  auto data = Data(110, engine::AnimationCurve::Constant(0, 1, 0));
  g->GenerateLevel(data);
  StepSeconds(0.5f);
  g->waterStones = {Template("Stone.template.json")};
  logLines.clear();
  g->GenerateStones(*data);  // the surface is on layer 4, so no ray finds "Default" ground
  int stones = 0, failed = 0;
  for (engine::SceneObject* o : runtime().Objects())
    if (o->name() == "Stone") {
      ++stones;
      const float s = o->transform().localScale().x;
      EXPECT_GE(s, 1.4f);
      EXPECT_LE(s, 2.4f);
    }
  for (auto& l : logLines) failed += l.text == "Raycast failed";
  EXPECT_EQ(stones, 9);
  EXPECT_EQ(failed, 9);

  g->GenerateFinish(*data);
  engine::SceneObject* finish = nullptr;
  for (engine::SceneObject* o : runtime().Objects())
    if (o->name() == "ScorePlatform") finish = o;
  ASSERT_NE(finish, nullptr);
  const Vector3 end = SplineLevelGenerator::motionSpline()->GetSampleAtDistance(1e9f).location;
  EXPECT_NEAR(glm::distance(finish->transform().position(), end + Vector3(0, 1, 0)), 0, 1e-3f);

  // The generator's end clears the spline list.
  engine::DestroyImmediate(g->gameObject());
  EXPECT_TRUE(SplineLevelGenerator::splines.empty());
}

}  // namespace
