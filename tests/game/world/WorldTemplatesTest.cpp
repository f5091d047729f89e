// The shipped prop and hazard templates (assets/world): each builds and starts without an error
// and carries what its rule needs, at the sizes the wide road (3.6 m between its walls) and the
// snake (head radius 0.3 m, scaled 0.8 thin and 1.5 fat) call for.
#include <gtest/gtest.h>

#include "engine/physics/Collider.h"
#include "game/world/BoostCylinder.h"
#include "game/world/DeathObstacle.h"
#include "game/world/ExplosionBarrel.h"
#include "game/world/Fan.h"
#include "game/world/Obstacle.h"
#include "game/world/SpearTrap.h"
#include "tests/game/world/WorldFixture.h"

namespace worldtest {
namespace {

// Head radius times scale, doubled because the top of a snake resting on the floor is one diameter
// up: 0.3 × 0.8 × 2 = 0.48.
constexpr float kThinTop = 0.3f * 0.8f * 2;  // m above the floor
// By the same sum 0.3 × 1.5 × 2 = 0.90, so a bridge's underside has to lie between 0.48 and 0.90.
constexpr float kFatTop = 0.3f * 1.5f * 2;

class WorldTemplatesTest : public WorldFixture {
 protected:
  // Places the instance at the origin, unturned. A template that does not load is reported with
  // the database's error and gives null; EXPECT does not end the test, so the caller runs on with
  // that null.
  SceneObject* Build(const std::string& name) {
    auto tpl = db_->Load<engine::ObjectTemplate>("world/" + name + ".template.json");
    EXPECT_TRUE(tpl) << name << ": " << db_->ErrorFor("world/" + name + ".template.json");
    return tpl ? engine::Instantiate(tpl, Vector3(0), Quaternion(1, 0, 0, 0)) : nullptr;
  }
  // Gives the first match under `root`, or null when there is none. Null can itself be the
  // expected answer, as for a Crate, which has no Obstacle.
  template <class T>
  T* Find(SceneObject* root) {
    auto all = root->GetComponentsInChildren<T>(true);
    return all.empty() ? nullptr : all[0];
  }
};

TEST_F(WorldTemplatesTest, EveryTemplateBuildsAndStartsCleanly) {
  const char* names[] = {"Wall", "Bridge", "DeathObstacle", "SpearTrap", "Fan", "BoostCylinder",
                         "ExplosiveBarrel", "Crate", "CrateStack", "Column", "Fence", "effects/BarrelExplosion"};
  float x = 0;
  for (const char* name : names) {
    SceneObject* o = Build(name);
    ASSERT_NE(o, nullptr) << name;
    // Moved apart before the first frame, so no two templates share an origin when physics steps:
    // the twelve stand at x = 0, 10 and so on up to 110.
    o->transform().SetPosition({x, 0, 0});
    x += 10;
  }
  StepFrames(5);
  EXPECT_EQ(errorCount(), 0);
  // The count alone would not say what went wrong; this adds the text of each error to the
  // failure.
  for (auto& l : logLines)
    if (l.level == engine::LogLevel::Error) ADD_FAILURE() << l.text;
}

TEST_F(WorldTemplatesTest, FracturePropsArePreCutAndWallsAndBridgesBreakOnlyByTheirObstacleRule) {
  struct Case {
    const char* name;
    int fragments;
    bool obstacle;
    // Compared only when `obstacle` is true; the other rows leave it value-initialised.
    Obstacle::EObstacleType type;
  } cases[] = {{"Wall", 30, true, Obstacle::EObstacleType::Wall},
               {"Bridge", 24, true, Obstacle::EObstacleType::Bridge},
               {"Crate", 10, false, {}},
               {"Column", 14, false, {}}};
  for (const Case& c : cases) {
    SceneObject* root = Build(c.name);
    ASSERT_NE(root, nullptr);
    // The fragments are made as the prop starts, so frames have to run before `m_parts` is
    // counted.
    StepFrames(3);
    Destructionobject* prop = Find<Destructionobject>(root);
    ASSERT_NE(prop, nullptr) << c.name;
    EXPECT_EQ(prop->m_parts.size(), static_cast<size_t>(c.fragments)) << c.name;
    EXPECT_FALSE(prop->destruction.clips.empty()) << c.name;
    Obstacle* obstacle = Find<Obstacle>(root);
    EXPECT_EQ(obstacle != nullptr, c.obstacle) << c.name;
    // A wall or bridge that broke on any strike would break under a thin snake too.
    EXPECT_EQ(prop->destroyOnCollide, !c.obstacle) << c.name;
    if (obstacle) {
      EXPECT_EQ(obstacle->obstacleType, c.type) << c.name;
    }
    // Each case is built at the origin, so the last prop is removed, with a frame for the removal,
    // before the next takes its place.
    engine::Destroy(root);
    StepFrame();
  }
}

TEST_F(WorldTemplatesTest, AWallSpansTheWideRoadAndABridgeDeckLetsOnlyAThinSnakeUnder) {
  SceneObject* wall = Build("Wall");
  SceneObject* bridge = Build("Bridge");
  StepFrames(3);
  engine::Bounds w = Find<Destructionobject>(wall)->GetComponent<engine::Collider>()->bounds();
  EXPECT_GE(w.size().x, 3.6f);
  EXPECT_GT(w.max().y, kFatTop);
  EXPECT_NEAR(w.min().y, 0, 0.01f);  // stands on the floor (the physics margin aside)
  // The deck is the collider on the Obstacle's own object; its underside must clear 0.48 yet stay
  // below 0.90, where a fat snake meets it.
  engine::Bounds deck = Find<Obstacle>(bridge)->GetComponent<engine::Collider>()->bounds();
  EXPECT_GE(deck.size().x, 3.6f);
  EXPECT_GT(deck.min().y, kThinTop);
  EXPECT_LT(deck.min().y, kFatTop);
}

TEST_F(WorldTemplatesTest, HazardsCarryTheirVolumes) {
  struct Case {
    const char* name;
    bool trigger;
    // Each hazard is a different component type, so every row brings its own lookup.
    std::function<bool(SceneObject*)> has;
  } cases[] = {
      {"DeathObstacle", true, [](SceneObject* o) { return o->GetComponentInChildren<DeathObstacle>() != nullptr; }},
      {"SpearTrap", false, [](SceneObject* o) { return o->GetComponentInChildren<SpearTrap>() != nullptr; }},
      {"Fan", true, [](SceneObject* o) { return o->GetComponentInChildren<Fan>() != nullptr; }},
      {"BoostCylinder", true, [](SceneObject* o) { return o->GetComponentInChildren<BoostCylinder>() != nullptr; }},
      {"ExplosiveBarrel", true, [](SceneObject* o) { return o->GetComponentInChildren<ExplosionBarrel>() != nullptr; }},
  };
  for (const Case& c : cases) {
    // No frame is stepped in this test, so the instances can share the origin without meeting in a
    // physics step.
    SceneObject* root = Build(c.name);
    ASSERT_NE(root, nullptr);
    ASSERT_TRUE(c.has(root)) << c.name;
    // The volume sits on the hazard's own object, where the physics callbacks arrive.
    engine::Behaviour* hazard = nullptr;
    for (auto* b : root->GetComponentsInChildren<engine::Behaviour>())
      if (dynamic_cast<DeathObstacle*>(b) || dynamic_cast<SpearTrap*>(b) || dynamic_cast<Fan*>(b) ||
          dynamic_cast<BoostCylinder*>(b) || dynamic_cast<ExplosionBarrel*>(b))
        hazard = b;
    ASSERT_NE(hazard, nullptr);
    auto* volume = hazard->GetComponent<engine::Collider>();
    ASSERT_NE(volume, nullptr) << c.name;
    EXPECT_EQ(volume->isTrigger(), c.trigger) << c.name;
  }
  auto* fan = Find<Fan>(Build("Fan"));
  EXPECT_GT(fan->fanForce, 0);
  auto* barrel = Find<ExplosionBarrel>(Build("ExplosiveBarrel"));
  EXPECT_TRUE(barrel->explosionPrefab);
}

}  // namespace
}  // namespace worldtest
