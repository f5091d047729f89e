// A holder pulling a limb: the pull strength after an attachment, the velocity towards the
// holder, the jump onto the holder beyond the teleport distance (dragging the rest of the
// limb's character 30 % of the way), rotation, kinematic attachment and collisions ignored.
// Also the shared cast line and the stored joint poses.
#include <gtest/gtest.h>

#include "engine/physics/Physics.h"
#include "engine/render/LineRenderer.h"
#include "game/world/AttachRigidbody.h"
#include "game/world/LineCastManager.h"
#include "game/world/StoredJoints.h"
#include "tests/game/world/CharacterFixture.h"

namespace worldtest {
namespace {

// The holder's physics step, callable between steps.
class OpenHolder : public AttachRigidbody {
 public:
  using AttachRigidbody::FixedUpdate;
};

class HolderTest : public CharacterFixture {
 protected:
  // Gravity is set to zero so that a limb's velocity comes from the holder alone. The hand stands
  // at (0, 1, 0), and the tests place their limbs relative to that point.
  void SetUp() override {
    CharacterFixture::SetUp();
    engine::Physics::SetGravity(Vector3(0));
    SceneObject* o = runtime().CreateObject("Hand");
    o->transform().SetPosition(Vector3(0, 1, 0));
    hand = o->AddComponent<OpenHolder>();
  }
  OpenHolder* hand = nullptr;
};

TEST_F(HolderTest, PullStrengthStartsAtZeroAfterEachAttachmentAndRisesTowardsItsPower) {
  RigidBody* limb = Ball("Limb", Vector3(0.1f, 1, 0), Vector3(0));
  EXPECT_EQ(hand->SetAttachedBody(limb, nullptr, false), limb);
  EXPECT_TRUE(Logged("<color=magenta> Attached joint to hand </color>"));
  // The strength starts from zero, so a freshly caught limb is drawn in gradually and not yanked
  // at full power.
  EXPECT_EQ(hand->r_lerpVelocity, 0);
  ASSERT_TRUE(hand->m_rigidbody) << "a holder without a body gets a kinematic one";
  EXPECT_TRUE(hand->m_rigidbody->isKinematic());
  StepFrame();
  // One step: lerp(0, 15, 0.02 × 15 × 0.5) = 2.25.
  EXPECT_NEAR(hand->r_lerpVelocity, 2.25f, 1e-4f);
  float before = hand->r_lerpVelocity;
  // Each step closes 15 % of the remaining gap to 15: after 2.25 comes 2.25 + 0.15 x 12.75 = 4.16.
  // The value therefore keeps rising and stays below 15.
  StepFrames(10);
  EXPECT_GT(hand->r_lerpVelocity, before);
  EXPECT_LT(hand->r_lerpVelocity, 15.0f);
  // Attaching the same limb again counts as a new attachment and puts the strength back to zero.
  hand->SetAttachedBody(limb, nullptr, false);
  EXPECT_EQ(hand->r_lerpVelocity, 0);
}

struct PullCase {
  const char* name;
  float distance;  // of the limb from the holder, metres
  bool jumps;
};
// GoogleTest finds this by argument-dependent lookup and prints the case's name in failure
// messages instead of its raw bytes.
void PrintTo(const PullCase& c, std::ostream* os) { *os << c.name; }

class HolderPull : public HolderTest, public ::testing::WithParamInterface<PullCase> {};

TEST_P(HolderPull, BeyondTheTeleportDistanceTheLimbJumpsAndDragsItsCharacter) {
  const PullCase& c = GetParam();
  JointsManager* character = Character(Vector3(3, 0, 0));
  character->JointsSetState(JointsManager::ERagdollState::Ragdolled);
  for (RigidBody* p : Parts(character)) p->SetUseGravity(false);
  StepFrame();
  RigidBody* limb = Part(character, "LowerArm.R");
  // The holder is placed `distance` from the limb, straight above it, at round numbers so the
  // distance is what it says.
  limb->SetPosition(Vector3(3.25f, 1, 0));
  hand->transform()->SetPosition(Vector3(3.25f, 1 + c.distance, 0));
  const Vector3 holder = hand->transform()->position();
  // Positions are recorded after the limb has been placed and before the attachment, so the
  // differences measured later come from the holder.
  std::vector<Vector3> before;
  for (RigidBody* p : Parts(character)) before.push_back(p->position());
  character->AttachRBToHand(limb, hand, character);
  // The assignment has to follow AttachRBToHand, because attaching resets the strength to zero.
  // Calling FixedUpdate directly then runs the holder's step without a physics simulation, so no
  // velocity has yet turned into movement.
  hand->r_lerpVelocity = 15;  // at full strength
  hand->FixedUpdate();
  // Index 6 is the place of LowerArm.R in the list from Parts, and has to change if that order
  // does. The velocity is taken from the distance before any jump: 0.3 m gives 0.3 x 15 x 2 = 9
  // m/s.
  const Vector3 expectedVelocity = (holder - before[6]) * 15.0f * 2.0f;
  EXPECT_NEAR(glm::length(limb->velocity() - expectedVelocity), 0, 1e-3f);
  auto parts = Parts(character);
  for (size_t i = 0; i < parts.size(); ++i) {
    Vector3 moved = parts[i]->position() - before[i];
    // At exactly 0.3 m the limb gets a velocity but no part changes place; the jump starts beyond
    // that distance.
    if (!c.jumps) {
      EXPECT_NEAR(glm::length(moved), 0, 1e-5f) << parts[i]->name();
    } else if (parts[i] == limb) {
      EXPECT_NEAR(glm::length(parts[i]->position() - holder), 0, 1e-4f) << "the limb sits on the holder";
    } else {
      // Every other part moves 30 % of the holder's distance: 0.6 m for a gap of 2 m. The length
      // alone would allow any direction, so the dot product below also asks that the part come
      // closer to the holder's side.
      EXPECT_NEAR(glm::length(moved), c.distance * 0.3f, 1e-4f) << parts[i]->name();
      EXPECT_GT(glm::dot(moved, holder - before[i]), 0) << parts[i]->name() << " moves towards the holder";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Distances, HolderPull,
                         ::testing::Values(PullCase{"AtTheTeleportDistance", 0.3f, false}, PullCase{"JustBeyond", 0.31f, true},
                                           PullCase{"FarAway", 2, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HolderTest, AKinematicAttachmentPlacesTheLimbAndTheNextOneSetsTheOldFree) {
  hand->makeJointKinematic = true;
  hand->setRotation = true;
  hand->transform()->SetRotation(engine::math::Euler(Vector3(0, 90, 0)));
  RigidBody* first = Ball("First", Vector3(2, 1, 0), Vector3(0));
  RigidBody* second = Ball("Second", Vector3(-2, 1, 0), Vector3(0));
  // The limb is at the holder as soon as the call returns, with no step in between. Its rotation
  // is checked only after a frame.
  hand->SetAttachedBody(first, nullptr, false);
  EXPECT_TRUE(first->isKinematic());
  EXPECT_NEAR(glm::length(first->position() - Vector3(0, 1, 0)), 0, 1e-4f);
  StepFrame();
  EXPECT_LT(engine::math::Angle(first->rotation(), hand->transform()->rotation()), 0.1f);
  hand->SetAttachedBody(second, nullptr, false);
  // Letting go must undo the kinematic flag, or the released limb would hang in the air and ignore
  // forces.
  EXPECT_FALSE(first->isKinematic());
  EXPECT_TRUE(second->isKinematic());
}

TEST_F(HolderTest, AHoldByACharacterJointOrNoLimbLeavesThePullOff) {
  RigidBody* limb = Ball("Limb", Vector3(0.2f, 1, 0), Vector3(0));
  // The third argument says that a character joint holds the limb. The limb 0.2 m away then gets
  // no velocity from the holder, although the strength goes on rising as in an ordinary hold.
  hand->SetAttachedBody(limb, nullptr, true);
  StepFrames(5);
  EXPECT_NEAR(glm::length(limb->velocity()), 0, 1e-5f);
  EXPECT_GT(hand->r_lerpVelocity, 0) << "the strength still rises";
  // A null limb is a valid argument: the steps that follow must run without logging an error.
  hand->SetAttachedBody(nullptr, nullptr, false);
  StepFrames(2);
  EXPECT_EQ(errorCount(), 0);
}

TEST_F(HolderTest, TheAttachedLimbNoLongerCollidesWithTheIgnoredCollider) {
  SceneObject* wall = runtime().CreateObject("Wall");
  auto* wallCollider = wall->AddComponent<engine::BoxCollider>();
  RigidBody* limb = Ball("Limb", Vector3(0, 1, 0), Vector3(0));
  // The collider to ignore is set before the attachment, since SetAttachedBody is the call that
  // registers the pair with the physics engine.
  hand->m_collisionToIgnore = wallCollider;
  hand->SetAttachedBody(limb, nullptr, false);
  EXPECT_TRUE(engine::Physics::GetIgnoreCollision(limb->GetComponent<engine::Collider>(), wallCollider));
}

TEST_F(CharacterFixture, OneSharedCastLineFromItsTemplate) {
  // The renderer is held in a static, so it is cleared first to make DrawLine build a new one in
  // this test's scene.
  LineCastManager::m_lineRenderer = nullptr;
  LineCastManager::DrawLine({Vector3(0), Vector3(1, 0, 0), Vector3(1, 0, 2)}, 0.5f);
  engine::LineRenderer* line = LineCastManager::m_lineRenderer.Get();
  ASSERT_TRUE(line);
  EXPECT_EQ(line->positionCount(), 3);
  EXPECT_FLOAT_EQ(line->widthMultiplier, 0.7f);
  EXPECT_TRUE(line->enabled());
  EXPECT_NEAR(glm::length(line->transform()->forward() - Vector3(0, -1, 0)), 0, 1e-4f) << "it looks straight down";
  // Clearing only disables the renderer. The next DrawLine enables the same object again and
  // replaces its points, so the count drops from 3 to 2 with none left over.
  LineCastManager::ClearLineCasts();
  EXPECT_FALSE(line->enabled());
  LineCastManager::DrawLine({Vector3(0), Vector3(0, 0, 1)}, 1);
  EXPECT_EQ(LineCastManager::m_lineRenderer.Get(), line) << "made once";
  EXPECT_EQ(line->positionCount(), 2);
  EXPECT_TRUE(line->enabled());
  EXPECT_EQ(runtime().FindObjectsOfType<engine::LineRenderer>().size(), 1u);
}

TEST_F(CharacterFixture, StoredJointsRecordWorldPosesInListOrder) {
  JointsManager* j = Character(Vector3(1, 0, 2));
  StepFrame();
  auto records = StoredJoints::CreateStoredJoints(j->getRbJoints());
  ASSERT_EQ(records.size(), 11u);
  // Record i belongs to joint i of RBJoints and holds its world position, so code that uses the
  // records can match them to the list by index.
  for (size_t i = 0; i < records.size(); ++i) {
    EXPECT_EQ(records[i].joint.Get(), j->RBJoints[i]->gameObject());
    EXPECT_NEAR(glm::length(records[i].position - j->RBJoints[i]->transform()->position()), 0, 1e-6f);
  }
  // An empty list is not an error: the result is empty too, and a log line reports it.
  EXPECT_TRUE(StoredJoints::CreateStoredJoints({}).empty());
  EXPECT_TRUE(Logged("StoredJoints: no joints to store"));
}

}  // namespace
}  // namespace worldtest
