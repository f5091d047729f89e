// Ragdoll joints at the game's 0.02 s step: a ragdoll of nested limbs dropped on the floor comes
// to rest, one struck hard by a heavy body stays in the world, in one piece, without gaining
// energy; limits hold, and the joint's pose at connection is its rest.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/CharacterJoint.h"
#include "tests/engine/physics/PhysicsFixture.h"

namespace physicstest {
namespace {

struct Limb {
  const char* name;
  int parent;  // index into the list, -1: the root
  Vector3 position;  // world, standing at the origin
  Vector3 size;      // box
  float mass;
  Vector3 anchor;  // local: where it hangs on its parent
  Vector3 axis;    // twist axis, local
  float lowTwist, highTwist, swing1, swing2;
};

// A man-sized ragdoll: hips, spine, head, arms, thighs and shins, each limb a child of the one
// it hangs on, as a character's bones are.
const Limb kLimbs[] = {
    {"Hips", -1, {0, 1.0f, 0}, {0.32f, 0.2f, 0.2f}, 10, {}, {}, 0, 0, 0, 0},
    {"Spine", 0, {0, 1.32f, 0}, {0.34f, 0.4f, 0.2f}, 12, {0, -0.2f, 0}, {0, 1, 0}, -15, 15, 30, 20},
    {"Head", 1, {0, 1.68f, 0}, {0.22f, 0.24f, 0.22f}, 4, {0, -0.14f, 0}, {0, 1, 0}, -40, 40, 30, 30},
    {"ArmL", 1, {-0.38f, 1.42f, 0}, {0.4f, 0.1f, 0.1f}, 3, {0.2f, 0, 0}, {-1, 0, 0}, -30, 30, 70, 70},
    {"ArmR", 1, {0.38f, 1.42f, 0}, {0.4f, 0.1f, 0.1f}, 3, {-0.2f, 0, 0}, {1, 0, 0}, -30, 30, 70, 70},
    {"ThighL", 0, {-0.1f, 0.68f, 0}, {0.14f, 0.42f, 0.14f}, 7, {0, 0.21f, 0}, {0, -1, 0}, -20, 20, 60, 30},
    {"ThighR", 0, {0.1f, 0.68f, 0}, {0.14f, 0.42f, 0.14f}, 7, {0, 0.21f, 0}, {0, -1, 0}, -20, 20, 60, 30},
    {"ShinL", 5, {-0.1f, 0.25f, 0}, {0.12f, 0.42f, 0.12f}, 5, {0, 0.21f, 0}, {0, -1, 0}, -5, 5, 5, 75},
    {"ShinR", 6, {0.1f, 0.25f, 0}, {0.12f, 0.42f, 0.12f}, 5, {0, 0.21f, 0}, {0, -1, 0}, -5, 5, 5, 75},
};

class CharacterJointTest : public PhysicsFixture {
 protected:
  void SetUp() override {
    PhysicsFixture::SetUp();
    StaticBox("floor", Vector3(0, -0.5f, 0), Vector3(200, 1, 200));
  }
  void BuildRagdoll(const Vector3& at, float friction = 1.5f) {
    for (const Limb& l : kLimbs) {
      SceneObject* o = runtime().CreateObject(l.name);
      if (l.parent >= 0) o->transform().SetParent(parts[static_cast<size_t>(l.parent)]->transform());
      o->transform().SetPosition(at + l.position);
      // Limbs are capsules along their longest side, as a character's are: a box lying on an
      // edge rocks, a capsule rolls.
      if (l.parent < 1) {
        o->AddComponent<BoxCollider>()->SetSize(l.size);
      } else {
        int along = l.size.x > l.size.y ? (l.size.x > l.size.z ? 0 : 2) : (l.size.y > l.size.z ? 1 : 2);
        auto* capsule = o->AddComponent<CapsuleCollider>();
        capsule->SetDirection(along);
        capsule->SetHeight(l.size[along]);
        capsule->SetRadius(std::min({l.size.x, l.size.y, l.size.z}) * 0.5f);
      }
      auto* rb = o->AddComponent<RigidBody>();
      rb->SetMass(l.mass);
      rb->SetDrag(0.05f);
      rb->SetAngularDrag(0.5f);
      if (l.parent >= 0) {
        auto* j = o->AddComponent<CharacterJoint>();
        j->anchor = l.anchor;
        j->axis = l.axis;
        j->lowTwistLimit = l.lowTwist;
        j->highTwistLimit = l.highTwist;
        j->swing1Limit = l.swing1;
        j->swing2Limit = l.swing2;
        j->friction = friction;
        j->SetConnectedBody(parts[static_cast<size_t>(l.parent)]);
        joints.push_back(j);
      }
      parts.push_back(rb);
    }
  }
  float FastestPart(float& spin) const {
    float v = 0;
    spin = 0;
    for (RigidBody* p : parts) {
      v = std::max(v, glm::length(p->velocity()));
      spin = std::max(spin, glm::length(p->angularVelocity()));
    }
    return v;
  }
  // How far apart the two ends of each joint are, metres.
  float WorstGap() const {
    float worst = 0;
    for (CharacterJoint* j : joints) {
      Vector3 mine = j->transform()->TransformPoint(j->anchor);
      Vector3 theirs = j->connectedBody()->transform()->TransformPoint(j->connectedAnchor());
      worst = std::max(worst, glm::length(mine - theirs));
    }
    return worst;
  }
  std::vector<RigidBody*> parts;
  std::vector<CharacterJoint*> joints;
};

struct Push {
  const char* name;
  Vector3 velocity;  // given to the spine, m/s
};
void PrintTo(const Push& p, std::ostream* os) { *os << p.name; }

class RagdollAtRest : public CharacterJointTest, public ::testing::WithParamInterface<Push> {};

TEST_P(RagdollAtRest, ComesToRestInOnePieceWithin10Seconds) {
  BuildRagdoll(Vector3(0, 0.02f, 0));
  parts[1]->AddForce(GetParam().velocity, ForceMode::VelocityChange);
  float lateSpeed = 0, lateSpin = 0;
  for (int step = 0; step < 500; ++step) {  // 10 s
    StepFrame();
    if (step >= 400) {
      float spin;
      lateSpeed = std::max(lateSpeed, FastestPart(spin));
      lateSpin = std::max(lateSpin, spin);
    }
  }
  // The last two seconds: no jitter, no creeping.
  EXPECT_LT(lateSpeed, 0.05f);
  EXPECT_LT(lateSpin, 0.2f);
  EXPECT_LT(WorstGap(), 0.03f);
  for (RigidBody* p : parts) {
    EXPECT_GT(p->position().y, 0.0f) << p->name() << " sank into the floor";
    EXPECT_LT(p->position().y, 1.0f) << p->name() << " should lie on the floor";
  }
}

INSTANTIATE_TEST_SUITE_P(Pushes, RagdollAtRest,
                         ::testing::Values(Push{"Nudged", {0, 0, 2}}, Push{"TippedForward", {0, 0, 5}},
                                           Push{"Shoved", {0, 0, 8}}, Push{"TippedBack", {0, 0, -6}},
                                           Push{"ThrownSideways", {11, 2, 0}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CharacterJointTest, StruckAt7MetresASecondByAHeavyBodyItStaysInTheWorldAndGainsNoEnergy) {
  BuildRagdoll(Vector3(0, 0.02f, 0));
  RigidBody* ram = BoxBody("ram", Vector3(-3, 1.0f, 0), Vector3(0.8f, 0.8f, 0.8f), 200);
  ram->SetUseGravity(false);
  ram->SetVelocity(Vector3(7, 0, 0));
  const float g = 9.81f;
  auto energy = [&] {  // linear kinetic plus potential: it bounds the whole
    float e = 0.5f * ram->mass() * glm::dot(ram->velocity(), ram->velocity());
    for (RigidBody* p : parts) e += 0.5f * p->mass() * glm::dot(p->velocity(), p->velocity()) + p->mass() * g * p->position().y;
    return e;
  };
  const float start = energy();
  float worst = start, fastest = 0;
  for (int step = 0; step < 300; ++step) {
    StepFrame();
    worst = std::max(worst, energy());
    float spin;
    fastest = std::max(fastest, FastestPart(spin));
    for (RigidBody* p : parts) {
      Vector3 at = p->position();
      ASSERT_TRUE(std::isfinite(at.x) && std::isfinite(at.y) && std::isfinite(at.z)) << p->name() << " at step " << step;
      ASSERT_GT(at.y, -0.05f) << p->name() << " fell through the floor at step " << step;
      ASSERT_LT(glm::length(Vector3(at.x, 0, at.z)), 40.0f) << p->name() << " left at step " << step;
    }
  }
  EXPECT_LE(worst, start * 1.01f) << "start " << start;
  // A light limb hit by a far heavier body leaves at twice its speed at most.
  EXPECT_LT(fastest, 14.5f);
  EXPECT_LT(WorstGap(), 0.05f);
  EXPECT_GT(parts[0]->position().x, 0.5f) << "it was thrown";
}

TEST_F(CharacterJointTest, LimitsHoldAgainstAPullAndCountFromTheConnectedPose) {
  // A forearm hung sideways, its joint taking that pose as rest, then pulled far past its swing.
  RigidBody* upper = BoxBody("upper", Vector3(0, 2, 0), Vector3(0.1f, 0.4f, 0.1f), 2);
  upper->SetKinematic(true);
  RigidBody* lower = BoxBody("lower", Vector3(0.2f, 1.8f, 0), Vector3(0.4f, 0.1f, 0.1f), 1);
  lower->transform()->SetRotation(math::Euler(Vector3(0, 0, 0)));
  auto* j = lower->gameObject()->AddComponent<CharacterJoint>();
  j->anchor = Vector3(-0.2f, 0, 0);
  j->axis = Vector3(1, 0, 0);
  j->swing1Limit = 20;
  j->swing2Limit = 20;
  j->SetConnectedBody(upper);
  StepFrames(5);
  EXPECT_LT(math::Angle(lower->rotation(), Quaternion(1, 0, 0, 0)), 21.0f) << "gravity pulls it within its swing";
  lower->SetUseGravity(false);
  auto* driver = lower->gameObject()->AddComponent<FixedDriver>();
  driver->step = [&] { lower->AddForceAtPosition(Vector3(0, -60, 0), lower->transform()->TransformPoint(Vector3(0.2f, 0, 0))); };
  StepFrames(100);
  float angle = math::Angle(lower->rotation(), Quaternion(1, 0, 0, 0));
  EXPECT_LT(angle, 23.0f);
  EXPECT_GT(angle, 15.0f) << "pulled onto its limit";
}

}  // namespace
}  // namespace physicstest

namespace physicstest {
namespace {

TEST_F(CharacterJointTest, DestroyedLimbsAndBodiesTakeTheirJointsWithThem) {
  BuildRagdoll(Vector3(0, 0.5f, 0));
  StepFrames(10);
  runtime().Destroy(parts[5]->gameObject());  // a thigh with its shin below it
  StepFrames(2);
  runtime().Destroy(parts[2]->GetComponent<RigidBody>());  // the head keeps its joint, loses its body
  StepFrames(2);
  runtime().Destroy(parts[1]->GetComponent<CharacterJoint>());  // the spine comes loose
  StepFrames(50);
  EXPECT_EQ(errorCount(), 0);
  EXPECT_GT(parts[0]->position().y, 0.0f);
  EXPECT_LT(glm::length(parts[1]->position() - parts[0]->position()), 5.0f);
}

TEST_F(CharacterJointTest, AnInterpolatedRagdollOfNestedLimbsFallsFreelyAtGravity) {
  // Two frames a step: the frames between steps show interpolated poses, which must not pull
  // the limbs back (a child moved with its interpolated parent is no move by code).
  fps = 100;
  BuildRagdoll(Vector3(0, 100, 0));
  for (RigidBody* p : parts) {
    p->SetDrag(0);
    p->SetInterpolation(RigidbodyInterpolation::Interpolate);
  }
  parts[7]->SetInterpolation(RigidbodyInterpolation::None);  // a shin that is not, below a thigh that is
  const float shinStart = parts[7]->position().y;
  StepSeconds(2);
  for (RigidBody* p : parts) EXPECT_NEAR(p->velocity().y, -9.81f * 2, 0.3f) << p->name();
  EXPECT_NEAR(parts[0]->position().y, 101 - 0.5f * 9.81f * 4, 0.4f);
  EXPECT_NEAR(parts[7]->position().y, shinStart - 0.5f * 9.81f * 4, 0.4f) << "the carried shin keeps up";
}
}  // namespace
}  // namespace physicstest

namespace physicstest {
namespace {

TEST_F(CharacterJointTest, AJointTurnedARightAngleOnItsMiddleAxisLeavesEveryBodyFinite) {
  // The joint reads twist, then swing, then the swing across both: a pose with the first swing at
  // exactly a right angle (far past any limit, as a clip or a blow can give) lines the other two
  // axes up. The whole ragdoll and what touches it must stay finite and in one piece.
  BuildRagdoll(Vector3(0, 0.02f, 0));
  StepFrame();
  RigidBody* thigh = parts[5];
  const Quaternion turned = math::AngleAxis(90.0f, Vector3(0, 0, 1)) * thigh->rotation();
  auto* driver = thigh->gameObject()->AddComponent<FixedDriver>();
  driver->step = [&] { thigh->SetRotation(turned); };
  StepFrames(3);
  runtime().Destroy(driver);
  StepFrames(100);
  for (RigidBody* p : parts) {
    Vector3 at = p->position();
    ASSERT_TRUE(std::isfinite(at.x) && std::isfinite(at.y) && std::isfinite(at.z)) << p->name();
  }
  EXPECT_EQ(errorCount(), 0);
  EXPECT_LT(WorstGap(), 0.05f);
}

}  // namespace
}  // namespace physicstest
