// The shipped characters: what the templates carry, a fallen one at rest, and hits: a body
// striking a character hits the zone nearest to it, which counts, marks and passes the hit to
// the character (it falls and flies on); a fallen character is dead to further hits, which
// still count; an armoured zone ignores announced hits; the headshot shows and goes.
#include <gtest/gtest.h>

#include "engine/physics/PhysicMaterial.h"

#include <set>

#include "engine/core/Layers.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "game/world/FloatingMessage.h"
#include "tests/game/world/CharacterFixture.h"

namespace worldtest {
namespace {

using State = JointsManager::ERagdollState;

HitPoint* Zone(JointsManager* j, const std::string& name) {
  for (auto* z : j->gameObject()->GetComponentsInChildren<HitPoint>(true))
    if (z->gameObject()->name() == name) return z;
  return nullptr;
}

TEST_F(CharacterFixture, EveryVariantCarriesASkinnedBodyARagdollAndZonesOnHeadTorsoAndLegs) {
  int x = 0;
  for (const char* variant : {"CharacterRed", "CharacterBlue", "CharacterGreen", "CharacterYellow", "CheeringCharacterRed",
                              "CheeringCharacterBlue", "CheeringCharacterGreen", "CheeringCharacterYellow"}) {
    JointsManager* j = Character(Vector3(static_cast<float>(x++) * 2, 0, 0), variant);
    ASSERT_TRUE(j) << variant;
    auto* skin = j->gameObject()->GetComponentInChildren<engine::SkinnedMeshRenderer>();
    ASSERT_TRUE(skin && skin->sharedMesh()) << variant;
    EXPECT_EQ(skin->bones.size(), 11u);
    EXPECT_EQ(skin->sharedMesh()->bindposes.size(), 11u);
    EXPECT_EQ(skin->sharedMesh()->boneWeights.size(), skin->sharedMesh()->vertices.size());
    EXPECT_FALSE(skin->sharedMesh()->colors.empty()) << "the colours are in the mesh";
    auto* character = j->GetComponent<RagdollCharacter>();
    ASSERT_TRUE(character);
    std::multiset<HitPoint::EHitPointType> kinds;
    for (auto& z : character->m_points) {
      ASSERT_TRUE(z);
      kinds.insert(z->hitPointType);
      EXPECT_EQ(z->gameObject()->layer(), engine::Layers::NameToLayer("HitPoint"));
      EXPECT_TRUE(z->m_collider && z->m_collider->isTrigger());
    }
    EXPECT_EQ(kinds, (std::multiset<HitPoint::EHitPointType>{HitPoint::EHitPointType::Head, HitPoint::EHitPointType::Tors,
                                                             HitPoint::EHitPointType::Legs, HitPoint::EHitPointType::Legs}));
    EXPECT_EQ(j->gameObject()->layer(), engine::Layers::NameToLayer("Character"));
  }
  StepFrames(3);
  EXPECT_EQ(errorCount(), 0);
  for (auto& z : HitPoint::allhitPoints) EXPECT_TRUE(z && z->m_hitableOwner) << "every zone has its owner after start";
}

TEST_F(CharacterFixture, SkinnedVerticesFollowTheirBonesWhenTheCharacterIsPlacedAndAnimated) {
  JointsManager* j = Character(Vector3(3, 0, -2));
  auto* skin = j->gameObject()->GetComponentInChildren<engine::SkinnedMeshRenderer>();
  engine::Mesh baked;
  skin->BakeMesh(baked);
  // The shoes stand on the ground where the character was placed.
  float lowest = 1e9f;
  for (const Vector3& v : baked.vertices) lowest = std::min(lowest, skin->transform()->TransformPoint(v).y);
  EXPECT_NEAR(lowest, 0, 0.01f);
}

TEST_F(CharacterFixture, AnIdleCharacterStandsStillAndAFallenOneComesToRest) {
  Floor();
  JointsManager* idle = Character(Vector3(-2, 0, 0));
  JointsManager* fallen = Character(Vector3(2, 0, 0), "CharacterBlue");
  StepFrames(2);
  const Vector3 idleHead = Part(idle, "Head")->position();
  fallen->JointsSetState(State::Ragdolled);
  fallen->ApplyVelocity(Vector3(0, 0.5f, 2.5f));
  float late = 0;
  for (int i = 0; i < 500; ++i) {  // 10 s
    StepFrame();
    if (i >= 400)
      for (RigidBody* p : Parts(fallen)) late = std::max(late, glm::length(p->velocity()));
  }
  EXPECT_LT(late, 0.05f) << "the fallen one lies still in its last two seconds";
  for (RigidBody* p : Parts(fallen)) {
    EXPECT_GT(p->position().y, 0.0f) << p->name();
    EXPECT_LT(p->position().y, 0.6f) << p->name() << " should lie on the floor";
  }
  EXPECT_LT(glm::length(Part(idle, "Head")->position() - idleHead), 0.05f) << "idling moves the head only a little";
  EXPECT_FALSE(idle->isRagdoll());
}

struct StrikeCase {
  const char* name;
  float height;  // of the striking ball above the character's feet, metres
  float speed;   // m/s
  const char* zone;  // hit, or "" for none
};
void PrintTo(const StrikeCase& c, std::ostream* os) { *os << c.name; }

class Strike : public CharacterFixture, public ::testing::WithParamInterface<StrikeCase> {};

TEST_P(Strike, TheNearestZoneTakesTheHitAndTheCharacterFlies) {
  const StrikeCase& c = GetParam();
  Floor();
  JointsManager* j = Character(Vector3(0, 0, 0));
  StepFrames(2);
  engine::Physics::SetGravity(Vector3(0));
  RigidBody* ball = Ball("Striker", Vector3(0, c.height, -1.5f), Vector3(0, 0, c.speed), 0.2f);
  ball->SetMass(20);
  StepFrames(60);
  const bool hit = c.zone[0] != 0;
  EXPECT_EQ(j->isRagdoll(), hit);
  for (const char* name : {"HeadZone", "TorsoZone", "LegZone.L", "LegZone.R"}) {
    HitPoint* z = Zone(j, name);
    bool expected = hit && std::string(name) == c.zone;
    EXPECT_EQ(z->hit, expected) << name;
    EXPECT_EQ(z->hitsCount, expected ? 0 : 1) << name;
    EXPECT_EQ(z->marksCount, expected ? 1 : 0) << name;
  }
  EXPECT_EQ(Logged("Load heaadhshot"), std::string(c.zone) == "HeadZone");
  if (hit) {
    EXPECT_GT(Part(j, "Spine")->velocity().z + Part(j, "Spine")->position().z, 0.5f) << "thrown along the strike";
  }
}

INSTANTIATE_TEST_SUITE_P(Strikes, Strike,
                         ::testing::Values(StrikeCase{"AtTheHead", 1.62f, 8, "HeadZone"},
                                           StrikeCase{"AtTheChest", 1.2f, 8, "TorsoZone"},
                                           StrikeCase{"AtTheLeftThigh", 0.65f, 8, "LegZone.L"},
                                           StrikeCase{"TooSlow", 1.2f, 1.5f, ""}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CharacterFixture, AFallenCharacterIsDeadToHitsThatStillCountAndShowTheHeadshot) {
  JointsManager* j = Character(Vector3(0, 0, 0));
  StepFrames(2);
  HitPoint* head = Zone(j, "HeadZone");
  head->OnHit(Vector3(0, 0, 6));
  EXPECT_TRUE(j->isRagdoll());
  EXPECT_TRUE(head->IsPointDead());
  RigidBody* spine = Part(j, "Spine");
  const Vector3 flying = spine->velocity();
  EXPECT_NEAR(flying.z, 6 * 0.8f, 0.2f);
  logLines.clear();
  head->OnHit(Vector3(0, 0, 30));
  EXPECT_EQ(head->hitsCount, -1) << "hits are never refused";
  EXPECT_NEAR(spine->velocity().z, flying.z, 1e-3f) << "the dead owner is not called";
  EXPECT_TRUE(Logged("Load heaadhshot"));
  EXPECT_TRUE(Logged("Hit point: HeadHeadZone"));
  // Announced hits on a dead owner's zone take its collider away, unless it is armoured.
  HitPoint* torso = Zone(j, "TorsoZone");
  torso->isArmored = true;
  torso->PreHit();
  EXPECT_EQ(torso->marksCount, 0);
  EXPECT_TRUE(torso->m_collider->enabled());
  head->PreHit();
  EXPECT_EQ(head->marksCount, 1);
  EXPECT_FALSE(head->m_collider->enabled());
  // The messages float up and are gone after their lifetime.
  EXPECT_EQ(runtime().FindObjectsOfType<FloatingMessage>().size(), 2u);
  StepSeconds(1.5f);
  EXPECT_TRUE(runtime().FindObjectsOfType<FloatingMessage>().empty());
}

struct LandingCase {
  const char* name;
  const char* floorLayer;
  bool standsUp;
};
void PrintTo(const LandingCase& c, std::ostream* os) { *os << c.name; }

class Landing : public CharacterFixture, public ::testing::WithParamInterface<LandingCase> {};

// Struck, the shipped character falls on whatever is below and, two seconds later, once it has
// landed, stands up again where it lies: on open ground and on the road, not on water (it stays
// down, with no error: there is nothing wrong with the game); one falling off the world stays
// down without trying.
TEST_P(Landing, AStruckCharacterStandsUpAgainOnTheGroundItLandsOn) {
  const LandingCase& c = GetParam();
  const bool floor = c.floorLayer[0] != 0;
  if (floor) Floor()->SetLayer(engine::Layers::NameToLayer(c.floorLayer));
  JointsManager* j = Character(Vector3(0, 0, 0));
  auto* character = j->GetComponent<RagdollCharacter>();
  EXPECT_EQ(character->wakeUpDelay, 2) << "the shipped characters get up after two seconds";
  character->fallDepth = 1000;  // off the world, it falls on for the whole test
  StepFrames(2);
  Zone(j, "TorsoZone")->OnHit(Vector3(0, 0, 3));
  EXPECT_TRUE(j->isRagdoll());
  StepSeconds(1.9f);
  EXPECT_TRUE(j->isRagdoll());
  if (floor) {
    EXPECT_LT(Part(j, "Spine")->position().y, 0.6f) << "it lies on the floor";
  }
  const Vector3 lying = Part(j, "Hips")->position();
  StepSeconds(2.2f);
  EXPECT_EQ(j->isRagdoll(), !c.standsUp);
  EXPECT_FALSE(Logged("On Wake Up failed")) << "it looks for ground before it asks to stand up";
  EXPECT_EQ(Logged(std::string(character->name()) + " stays down: no ground below"), !c.standsUp && floor)
      << "one falling off the world does not try";
  if (c.standsUp) {
    EXPECT_NEAR(j->transform()->position().y, 0, 0.01f) << "on the floor's top";
    EXPECT_NEAR(j->transform()->position().z, lying.z, 0.05f) << "where it lay";
    EXPECT_TRUE(j->m_animator->currentStateName() == "WakeUp" || j->m_animator->currentStateName() == "Idle");
  }
}

INSTANTIATE_TEST_SUITE_P(Floors, Landing,
                         ::testing::Values(LandingCase{"OnOpenGround", "Default", true}, LandingCase{"OnTheTrack", "Track", true},
                                           LandingCase{"OnWater", "Water", false}, LandingCase{"OffTheWorld", "", false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace worldtest

namespace worldtest {
namespace {

// Struck on a slippery floor, the character slides on for longer than twice its delay; it stands
// up once it has come to rest, wherever that is.
TEST_F(CharacterFixture, AStruckCharacterSlidingFarStandsUpOnceItHasStopped) {
  auto ice = std::make_shared<engine::PhysicMaterial>();
  ice->dynamicFriction = ice->staticFriction = 0.05f;
  ice->frictionCombine = engine::PhysicMaterialCombine::Minimum;
  Floor()->GetComponent<engine::BoxCollider>()->SetMaterial(ice);
  JointsManager* j = Character(Vector3(0, 0, -15));
  auto* character = j->GetComponent<RagdollCharacter>();
  StepFrames(2);
  Zone(j, "TorsoZone")->OnHit(Vector3(0, 0, 6));
  float sliding = 0;
  for (float t = 0; t < 20 && j->isRagdoll(); t += 0.02f) {
    StepFrame();
    if (j->isRagdoll() && glm::length(Part(j, "Hips")->velocity()) > 1.5f) sliding = t;
  }
  EXPECT_GT(sliding, 2 * character->wakeUpDelay) << "the floor is slippery enough to slide for long";
  EXPECT_FALSE(j->isRagdoll()) << "it stood up once it had stopped";
  EXPECT_GT(j->transform()->position().z, -10) << "where it came to rest";
}

TEST_F(CharacterFixture, ARagdollFallenOffTheWorldIsDestroyedOnceItIsFallDepthBelow) {
  JointsManager* j = Character(Vector3(0, 5, 0));
  engine::Ref<JointsManager> alive = j;
  StepFrames(2);
  j->JointsSetState(JointsManager::ERagdollState::Ragdolled);
  // 30 m of free fall take about 2.5 s.
  StepSeconds(2.3f);
  EXPECT_TRUE(alive);
  StepSeconds(0.4f);
  EXPECT_FALSE(alive);
  for (auto& z : HitPoint::allhitPoints) EXPECT_TRUE(z) << "its zones left the register";
}

}  // namespace
}  // namespace worldtest
