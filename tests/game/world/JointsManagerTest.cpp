// A character between animation and ragdoll: what each state switch does to the animator, the
// character's own body and collider and every part (kinematic, interpolation, colliders,
// layers); freezing; standing up on the ground found below, or failing to; the spin check
// either side of 4 rad/s; the grab, the forces and the debug keys.
#include <gtest/gtest.h>

#include "engine/core/Layers.h"
#include "engine/core/Time.h"
#include "engine/input/InputSystem.h"
#include "engine/physics/PhysicMaterial.h"
#include "tests/game/world/CharacterFixture.h"

namespace worldtest {
namespace {

using State = JointsManager::ERagdollState;
using engine::RigidbodyInterpolation;
using engine::Transform;

// Characters are built by the fixture, moved between states through JointsManager, and then
// inspected part by part through the physics bodies. The tables give one row per situation, and
// their tests run the same steps for each row. Most tests need the character ragdolled first,
// since its parts are kinematic while it is animated and would not take a velocity. Time is
// counted in frames of 0.02 s, which is how the waits for the spin check, the fall and the
// stand-up are worked out. Where a call must act at once, the result is checked with no frame
// stepped after it.
struct StateCase {
  const char* name;
  std::vector<State> path;  // requested in order after creation
  bool animatorOn, targetColliderOn, targetKinematic, partsKinematic, partsInterpolated, partCollidersOn;
};
// GoogleTest finds this overload by the argument's type and prints the row's name in a failure
// message instead of the bytes of the struct.
void PrintTo(const StateCase& c, std::ostream* os) { *os << c.name; }

class JointsSetStateRule : public CharacterFixture, public ::testing::WithParamInterface<StateCase> {};

TEST_P(JointsSetStateRule, SwitchesTheAnimatorTheTargetAndEveryPart) {
  const StateCase& c = GetParam();
  JointsManager* j = Character();
  ASSERT_TRUE(j);
  ASSERT_EQ(j->RBJoints.size(), 11u);
  for (State s : c.path) j->JointsSetState(s);
  StepFrame();
  // An empty path stands for a character nobody has switched yet, which must already be Animated.
  EXPECT_EQ(j->ragdollState, c.path.empty() ? State::Animated : c.path.back());
  EXPECT_EQ(j->m_animator->enabled(), c.animatorOn);
  EXPECT_EQ(j->targetCollider->enabled(), c.targetColliderOn);
  // True in every row: the character's own body stays kinematic even when ragdolled, and only the
  // parts become dynamic.
  EXPECT_EQ(j->targetBody->isKinematic(), c.targetKinematic);
  const int ragdollLayer = engine::Layers::NameToLayer("Ragdoll");
  for (RigidBody* p : Parts(j)) {
    EXPECT_EQ(p->isKinematic(), c.partsKinematic) << p->name();
    EXPECT_EQ(p->interpolation() == RigidbodyInterpolation::Interpolate, c.partsInterpolated) << p->name();
    EXPECT_EQ(p->gameObject()->layer(), ragdollLayer) << p->name();
  }
  for (auto& col : j->RBCollider) EXPECT_EQ(col->enabled(), c.partCollidersOn) << col->name();
}

// The two Unknown rows expect the same of the parts, kinematic with colliders off, and differ only
// in the animator and the target collider, which keep whatever the state before had set: off after
// Ragdolled, on after Animated.
INSTANTIATE_TEST_SUITE_P(
    States, JointsSetStateRule,
    ::testing::Values(StateCase{"Created", {}, true, true, true, true, false, false},
                      StateCase{"Ragdolled", {State::Ragdolled}, false, false, true, false, true, true},
                      // Unknown leaves the animator and the target as they were.
                      StateCase{"UnknownAfterRagdoll", {State::Ragdolled, State::Unknown}, false, false, true, true, false, false},
                      StateCase{"UnknownAfterAnimated", {State::Unknown}, true, true, true, true, false, false},
                      StateCase{"AnimatedAgain", {State::Ragdolled, State::Animated}, true, true, true, true, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CharacterFixture, ARequestForTheCurrentStateChangesNothing) {
  Floor();
  JointsManager* j = Character();
  j->JointsSetState(State::Ragdolled);
  StepFrames(3);
  RigidBody* spine = Part(j, "Spine");
  spine->SetVelocity(Vector3(0, 0, 3));
  // No frame runs between setting the speed and reading it, so gravity or a contact cannot change
  // it; only the repeated request could.
  j->JointsSetState(State::Ragdolled);
  EXPECT_NEAR(spine->velocity().z, 3, 1e-4f) << "a repeated request must not stop the parts";
}

TEST_F(CharacterFixture, AwakeRagdollFreezesEveryPartAndKeepsTheState) {
  Floor();
  // Raised above the floor so that the parts have been falling when they are frozen and there is
  // motion to stop.
  JointsManager* j = Character(Vector3(0, 0.5f, 0));
  j->JointsSetState(State::Ragdolled);
  StepFrames(10);
  // Cleared so that the count below holds only the lines of this call, one for each of the 11
  // parts.
  logLines.clear();
  j->AwakeRagdoll();
  int lines = 0;
  for (auto& l : logLines) lines += l.text == "Awake ragdoll";
  EXPECT_EQ(lines, 11);
  EXPECT_EQ(j->ragdollState, State::Ragdolled);
  for (RigidBody* p : Parts(j)) {
    EXPECT_TRUE(p->isKinematic());
    EXPECT_EQ(glm::length(p->velocity()), 0.0f);
  }
  for (auto& col : j->RBCollider) EXPECT_FALSE(col->enabled());
  Vector3 hips = Part(j, "Hips")->position();
  StepFrames(20);
  EXPECT_NEAR(glm::length(Part(j, "Hips")->position() - hips), 0, 1e-4f) << "frozen";
}

struct GroundCase {
  const char* name;
  const char* layer;  // of the floor
  float depth;        // of the floor's top below the fallen hips, metres (0: no floor)
  bool found;
};
void PrintTo(const GroundCase& c, std::ostream* os) { *os << c.name; }

class WakeUpRule : public CharacterFixture, public ::testing::WithParamInterface<GroundCase> {};

// The root is moved away from the fallen parts on purpose: standing up has to search below the
// hips and bring the root there, not search below the root. With gravity off the hips stay put, so
// the depth of the floor under them is exact.
TEST_P(WakeUpRule, StandsOnGroundOrTrackWithinFiveUnitsOrFails) {
  const GroundCase& c = GetParam();
  JointsManager* j = Character(Vector3(0, 3, 0));
  int ups = 0, fails = 0;
  j->onWakeUp.AddListener([&] { ++ups; });
  j->onWakeUpFailed.AddListener([&] { ++fails; });
  j->JointsSetState(State::Ragdolled);
  for (RigidBody* p : Parts(j)) p->SetUseGravity(false);  // it hangs where it fell
  j->transform()->SetPosition(Vector3(0, 5, 0));          // the root wanders off; the parts stay
  StepFrames(2);
  Transform* hips = &j->Joints.front()->transform();
  const Vector3 fallen = hips->position();
  // Depth 0 makes no floor at all, so the layer named in that row plays no part.
  if (c.depth > 0) {
    SceneObject* floor = runtime().CreateObject("Ground");
    floor->SetLayer(engine::Layers::NameToLayer(c.layer));
    // The box is 1 high and placed by its centre, so half of that is added to the depth. For a
    // depth of 0.3 the centre lies 0.8 below the hips and the top 0.3 below, which is where the
    // root must end up.
    floor->transform().SetPosition(Vector3(fallen.x, fallen.y - c.depth - 0.5f, fallen.z));
    floor->AddComponent<engine::BoxCollider>()->SetSize(Vector3(10, 1, 10));
  }
  StepFrame();
  j->WakeUp();
  // WakeUp decides within the call, so the events are counted straight after it. Exactly one of
  // the two is raised, and on failure neither the state, the pose nor the root changes.
  EXPECT_EQ(ups, c.found ? 1 : 0);
  EXPECT_EQ(fails, c.found ? 0 : 1);
  EXPECT_EQ(Logged("On Wake Up failed"), !c.found);
  if (c.found) {
    EXPECT_EQ(j->ragdollState, State::Animated);
    EXPECT_EQ(j->m_animator->currentStateName(), "WakeUp");
    Vector3 root = j->transform()->position();
    EXPECT_NEAR(root.x, fallen.x, 1e-3f);
    EXPECT_NEAR(root.z, fallen.z, 1e-3f);
    EXPECT_NEAR(root.y, fallen.y - c.depth, 1e-3f);
    EXPECT_EQ(hips->parent()->gameObject(), j->gameObject()) << "the joint is back under its parent";
    EXPECT_TRUE(j->targetCollider->enabled());
  } else {
    EXPECT_EQ(j->ragdollState, State::Ragdolled);
    EXPECT_NEAR(glm::length(hips->position() - fallen), 0, 1e-4f) << "it keeps its pose";
    EXPECT_NEAR(j->transform()->position().y, 5, 1e-4f);
  }
}

// The depths of 4.7 and 4.9 bracket the reach of the search as measured from the hips. The layer
// rows differ only in the layer: a track at 0.3 carries the character, while water at the same
// depth does not.
INSTANTIATE_TEST_SUITE_P(Grounds, WakeUpRule,
                         ::testing::Values(GroundCase{"GroundBelow", "Default", 0.3f, true},
                                           GroundCase{"GroundJustInReach", "Default", 4.7f, true},
                                           GroundCase{"GroundOutOfReach", "Default", 4.9f, false},
                                           GroundCase{"TrackBelow", "Track", 0.3f, true},
                                           GroundCase{"OnlyWaterBelow", "Water", 0.3f, false},
                                           GroundCase{"NothingBelow", "Default", 0, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CharacterFixture, AFallenCharacterStandsUpAndThenIdles) {
  Floor();
  JointsManager* j = Character(Vector3(0, 0, 0));
  j->JointsSetState(State::Ragdolled);
  j->ApplyVelocity(Vector3(0, 1, 3));
  StepFrames(150);
  // Taken before WakeUp, because standing up puts the joints back under the root and the place
  // where the hips lay is then lost.
  Vector3 hips = Part(j, "Hips")->position();
  j->WakeUp();
  EXPECT_EQ(j->m_animator->currentStateName(), "WakeUp");
  StepFrames(100);  // 2 s: the 1.5 s stand-up and its fade
  EXPECT_EQ(j->m_animator->currentStateName(), "Idle");
  EXPECT_NEAR(j->transform()->position().x, hips.x, 1e-3f);
  EXPECT_NEAR(j->transform()->position().y, 0, 0.01f) << "on the floor's top";
  // Standing again: the head is at head height above the root.
  EXPECT_NEAR(Part(j, "Head")->transform()->position().y - j->transform()->position().y, 1.48f, 0.05f);
}

struct SpinCase {
  const char* name;
  float spin;  // rad/s
  bool skip;
  float after;
};
void PrintTo(const SpinCase& c, std::ostream* os) { *os << c.name; }

class SpinCheck : public CharacterFixture, public ::testing::WithParamInterface<SpinCase> {};

// With no gravity and no angular drag, nothing but the check can alter the spin. The manager gets
// its single part and the skip flag while its object is still inactive, so both are in place when
// it wakes.
TEST_P(SpinCheck, SlowsPartsAbove4RadiansASecondTo3AtTheNextCheck) {
  const SpinCase& c = GetParam();
  engine::Physics::SetGravity(Vector3(0));
  SceneObject* o = runtime().CreateObject("Spinner");
  o->SetActive(false);
  RigidBody* part = Ball("Part", Vector3(0, 2, 0), Vector3(0));
  part->SetAngularDrag(0);
  auto* j = o->AddComponent<JointsManager>();
  j->RBJoints = {part};
  j->skipGlitchSave = c.skip;
  o->SetActive(true);
  // Waking leaves the parts kinematic, as the Created row shows, so the part is freed before it is
  // given a spin.
  part->SetKinematic(false);
  part->SetAngularVelocity(Vector3(0, 0, c.spin));
  // 45 frames are 0.9 s and the 10 that follow bring it to 1.1 s, so the check at one second falls
  // between the two readings.
  StepFrames(45);  // not yet a second
  EXPECT_NEAR(part->angularVelocity().z, c.spin, 1e-3f);
  StepFrames(10);
  EXPECT_NEAR(part->angularVelocity().z, c.after, 1e-3f);
  // The timer counts down from 1 and starts again at the check, taken to be near frame 52: three
  // frames later it reads 1 - 3 x 0.02 = 0.94. The tolerance of 0.03 allows for a frame either
  // way. When the check is skipped the timer stays at 1.
  EXPECT_NEAR(j->iterator, c.skip ? 1.0f : 1.0f - (55 - 52) * 0.02f, 0.03f);
}

// The limit applies to the size of the spin and the direction is kept: -6 becomes -3, not 3. A
// spin of 3.9 is left alone rather than lowered to 3.
INSTANTIATE_TEST_SUITE_P(Spins, SpinCheck,
                         ::testing::Values(SpinCase{"JustBelow", 3.9f, false, 3.9f}, SpinCase{"JustAbove", 4.1f, false, 3.0f},
                                           SpinCase{"FastButSkipped", 6, true, 6}, SpinCase{"Fast", -6, false, -3}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CharacterFixture, ConnectJointsRagdollsTheGrabbedWithSoftSpinAndLogsTheGrab) {
  Floor();
  JointsManager* grabber = Character(Vector3(-2, 0, 0));
  JointsManager* grabbed = Character(Vector3(2, 0, 0), "CharacterBlue");
  StepFrames(2);
  grabber->ConnectJoints(grabbed, grabber);
  EXPECT_TRUE(grabbed->isRagdoll());
  EXPECT_FALSE(grabber->isRagdoll());
  for (RigidBody* p : Parts(grabbed)) EXPECT_FLOAT_EQ(p->angularDrag(), 0.7f);
  // The frame number is part of the logged text, so no frame may be stepped between the grab and
  // this line.
  EXPECT_TRUE(Logged("<color=#FF0073>CharacterRed grab CharacterBlue, frame: " +
                     std::to_string(engine::Time::frameCount()) + " </color>"));
}

TEST_F(CharacterFixture, ForcesAndVelocitiesReachEveryPart) {
  engine::Physics::SetGravity(Vector3(0));
  JointsManager* j = Character(Vector3(0, 2, 0));
  j->JointsSetState(State::Ragdolled);
  StepFrame();
  j->currentVelocity = Vector3(1, 0, 0);
  EXPECT_EQ(j->GetCurrentVelocity(), Vector3(1, 0, 0));
  // The argument is added to the stored velocity: (1, 0, 0) and (0, 2, 0) give each part (1, 2,
  // 0).
  j->ApplyCurrentVelocity(Vector3(0, 2, 0));
  for (RigidBody* p : Parts(j)) EXPECT_NEAR(glm::length(p->velocity() - Vector3(1, 2, 0)), 0, 1e-4f) << p->name();
  j->ApplyVelocity(Vector3(0, -2, 0));
  // Both calls add to what the parts already have: y goes from 2 to 0, z from 0 to 5, and x keeps
  // its 1, which it would lose if ApplyVelocity replaced the velocity. VelocityChange ignores
  // mass, so light and heavy parts end up equal.
  j->AddForce(Vector3(0, 0, 5), engine::ForceMode::VelocityChange);
  for (RigidBody* p : Parts(j)) EXPECT_NEAR(glm::length(p->velocity() - Vector3(1, 0, 5)), 0, 1e-4f) << p->name();
  j->SetAngularDrag(0.2f);
  for (RigidBody* p : Parts(j)) EXPECT_FLOAT_EQ(p->angularDrag(), 0.2f);
  EXPECT_EQ(j->getRbJoints().size(), 11u);
  // The order of the list matters to callers that use an index: the head is third.
  EXPECT_EQ(j->getRbJoints()[2], Part(j, "Head")->transform());
  EXPECT_EQ(j->GetJointsByName("LowerLeg.R"), Part(j, "LowerLeg.R")->transform());
  EXPECT_EQ(j->GetJointsByName("Tail"), nullptr);
  EXPECT_EQ(JointsManager::GetRoot(Part(j, "LowerArm.L")->transform()), j->transform());
}

TEST_F(CharacterFixture, EditingGivesEveryRagdollColliderTheDefaultMaterial) {
  JointsManager* j = Character();
  // Called by hand, first without a default material, which must leave the colliders with none,
  // and then with one, which all of them must share as the same instance.
  j->OnValidate();
  for (auto& c : j->RBCollider) EXPECT_FALSE(c->material()) << "no default material, nothing changes";
  j->defaultPhisicsMaterial = std::make_shared<engine::PhysicMaterial>();
  j->OnValidate();
  for (auto& c : j->RBCollider) EXPECT_EQ(c->material(), j->defaultPhisicsMaterial) << c->name();
}

TEST_F(CharacterFixture, LeftShiftWithPRagdollsAndWithWStandsUp) {
  Floor();
  JointsManager* j = Character();
  auto& input = runtime().Module<engine::InputSystem>();
  PressKey(engine::KeyCode::P);
  StepFrame();
  EXPECT_FALSE(j->isRagdoll()) << "p alone is no debug key";
  // Shift goes down once and stays down until it is released at the end, so the W press 50 frames
  // later still counts as a combination with it.
  input.QueueKeyDown(engine::KeyCode::LeftShift);
  PressKey(engine::KeyCode::P);
  StepFrame();
  EXPECT_TRUE(j->isRagdoll());
  StepFrames(50);
  PressKey(engine::KeyCode::W);
  StepFrame();
  EXPECT_FALSE(j->isRagdoll());
  EXPECT_EQ(j->m_animator->currentStateName(), "WakeUp");
  input.QueueKeyUp(engine::KeyCode::LeftShift);
}

}  // namespace
}  // namespace worldtest
