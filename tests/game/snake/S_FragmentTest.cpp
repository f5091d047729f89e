// One segment: its own mesh and material, the joint set-up, the emission flash and the spin it
// cancels every physics step.
#include <gtest/gtest.h>

#include "engine/core/Time.h"
#include "engine/physics/HingeJoint.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "tests/game/snake/SnakeFixture.h"

namespace snaketest {
namespace {

// Takes single segments straight from the body and tail templates and checks what each does on its
// own: copying its mesh and material, setting up its joint, flashing and losing its spin. Loose
// spawns the segment and gives null when the template fails to load, so each test asserts on the
// result before using it. The mesh and joint checks read the state right after the call, while the
// flash and spin checks need frames stepped in between.
class S_FragmentTest : public SnakeFixture {
 protected:
  // A bare segment from the body template (no builder around it).
  S_Fragment* Loose(const std::string& tpl) {
    auto t = db_->Load<engine::ObjectTemplate>(tpl);
    EXPECT_TRUE(t) << db_->ErrorFor(tpl);
    SceneObject* o = t ? engine::Instantiate(t, Vector3(0, 0.3f, 0), Quaternion(1, 0, 0, 0)) : nullptr;
    return o ? o->GetComponent<S_Fragment>() : nullptr;
  }
};

TEST_F(S_FragmentTest, FirstMeshAccessMakesTheCopiesAndCapturesTheColour) {
  S_Fragment* f = Loose("snake/SnakeBody.template.json");
  ASSERT_TRUE(f);
  // Read before the first Mesh() call, because that call puts the copy in the renderer's shared
  // mesh; read later, the copy would be compared with itself.
  auto shared = f->meshRenderer->sharedMesh();
  auto sharedMaterial = f->meshRenderer->sharedMaterial();
  EXPECT_FALSE(f->_meshInstance);
  auto mesh = f->Mesh();
  EXPECT_NE(mesh, shared);
  EXPECT_EQ(mesh->vertexCount(), shared->vertexCount());
  EXPECT_EQ(f->meshRenderer->sharedMesh(), mesh);
  EXPECT_EQ(f->meshRenderer->quality, engine::SkinQuality::Bone4);
  ASSERT_TRUE(f->m_mat);
  EXPECT_NE(f->m_mat, sharedMaterial);
  EXPECT_TRUE(f->m_mat->IsKeywordEnabled("_EMISSION"));
  const engine::Color captured = sharedMaterial->GetColor("_BaseColor");
  EXPECT_EQ(f->defaultColor, captured);
  // Later accesses: the same copy, and the captured colour stays.
  f->m_mat->SetColor("_BaseColor", engine::Color(0, 0, 1, 1));
  // m_mat is blue by now, so a second capture would turn defaultColor blue and a second copy would
  // change the pointer.
  EXPECT_EQ(f->Mesh(), mesh);
  EXPECT_EQ(f->defaultColor, captured);
}

TEST_F(S_FragmentTest, SetupJointWithoutAHingeChangesNothing) {
  S_Fragment* tail = Loose("snake/SnakeTail.template.json");
  ASSERT_TRUE(tail);
  ASSERT_FALSE(tail->hingedJoint);
  // Neither value is one that SetupJoint gives a hinged segment (0.15 and ContinuousDynamic), so a
  // write to the hingeless tail would show.
  tail->body->SetDrag(0.7f);
  tail->body->SetCollisionDetectionMode(engine::CollisionDetectionMode::Discrete);
  tail->SetupJoint(50, 5);
  EXPECT_FLOAT_EQ(tail->body->drag(), 0.7f);
  EXPECT_EQ(tail->body->collisionDetectionMode(), engine::CollisionDetectionMode::Discrete);

  S_Fragment* body = Loose("snake/SnakeBody.template.json");
  ASSERT_TRUE(body);
  // The starting values differ from the ones SetupJoint writes, so each check tells a write from a
  // keep: spring 1 becomes 50 while target 4 stays, and limits -30..45 become -10..10 while
  // bounciness 0.25 stays.
  body->hingedJoint->SetSpring({1, 1, 4});
  body->hingedJoint->SetLimits({-30, 45, 0.25f});
  body->hingedJoint->SetAxis(Vector3(1, 0, 0));
  body->hingedJoint->SetBreakForce(100);
  body->SetupJoint(50, 5);
  const engine::HingeJoint& j = *body->hingedJoint;
  EXPECT_EQ(j.spring().spring, 50);
  EXPECT_EQ(j.spring().damper, 5);
  EXPECT_EQ(j.spring().targetPosition, 4) << "the target position is kept";
  EXPECT_EQ(j.limits().min, -10);
  EXPECT_EQ(j.limits().max, 10);
  EXPECT_EQ(j.limits().bounciness, 0.25f) << "other limit settings are kept";
  EXPECT_TRUE(j.useSpring());
  EXPECT_EQ(j.axis(), Vector3(0, 1, 0));
  EXPECT_TRUE(std::isinf(j.breakForce()));
  EXPECT_TRUE(std::isinf(j.breakTorque()));
  EXPECT_FLOAT_EQ(body->body->drag(), 0.15f);
  EXPECT_EQ(body->body->collisionDetectionMode(), engine::CollisionDetectionMode::ContinuousDynamic);
}

TEST_F(S_FragmentTest, FlashRisesInATenthFallsInTwoTenthsAndRestartsFromBlack) {
  S_Fragment* f = Loose("snake/SnakeBody.template.json");
  ASSERT_TRUE(f);
  const engine::Color red(1, 0, 0, 1);
  auto emission = [&] { return f->m_mat->GetColor("_EmissionColor").r; };
  f->AnimateDamage(red);
  EXPECT_EQ(emission(), 0) << "the first frame writes black";
  ASSERT_TRUE(f->damageRoutine.IsRunning());
  float peak = 0;
  double peakAt = 0, start = runtime().time().gameTime;
  // The cap of one second of game time ends the loop even if the routine never does; the IsRunning
  // check below then fails.
  while (f->damageRoutine.IsRunning() && runtime().time().gameTime - start < 1) {
    StepFrame();
    // Strictly greater, so peakAt keeps the first frame that reached the peak.
    if (emission() > peak) {
      peak = emission();
      peakAt = runtime().time().gameTime - start;
    }
  }
  double ended = runtime().time().gameTime - start;
  // Frames sample the curve and need not land on its top, hence 0.8 and not 1.
  EXPECT_GT(peak, 0.8f);
  EXPECT_NEAR(peakAt, 0.1, 0.02);
  EXPECT_NEAR(ended, 0.3, 0.04);
  EXPECT_EQ(emission(), 0);
  EXPECT_FALSE(f->damageRoutine.IsRunning());

  // A second flash within the first: the first stops, the second starts from black.
  f->AnimateDamage(red);
  StepFrames(4);
  EXPECT_GT(emission(), 0.3f);
  f->AnimateDamage(engine::Color(0, 1, 0, 1));
  // No frame has been stepped since the call, so the black must come from AnimateDamage itself.
  EXPECT_EQ(f->m_mat->GetColor("_EmissionColor"), engine::Color::Black());
  StepFrames(3);
  // The second flash is pure green, so red here could come only from the first routine.
  EXPECT_EQ(emission(), 0) << "the first flash still writes";
  EXPECT_GT(f->m_mat->GetColor("_EmissionColor").g, 0.3f);
}

TEST_F(S_FragmentTest, EveryPhysicsStepCancelsTheSpin) {
  S_Fragment* f = Loose("snake/SnakeBody.template.json");
  ASSERT_TRUE(f);
  f->body->SetUseGravity(false);
  f->body->SetAngularVelocity(Vector3(0, 3, 0));
  StepFrames(3);  // at least one physics step
  EXPECT_LT(glm::length(f->body->angularVelocity()), 1e-4f);
}

}  // namespace
}  // namespace snaketest
