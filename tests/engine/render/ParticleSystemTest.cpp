// Particle systems: emission by rate and bursts, lifetime, speed, gravity, colour and size over
// life, shapes, determinism, and collision events reported to the system's behaviours through
// the collision world of the renderer (a flat floor stands in for physics here).
#include <gtest/gtest.h>

#include "engine/core/Behaviour.h"
#include "engine/render/ParticleCollisionWorld.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/ParticleSystemRenderer.h"
#include "tests/engine/render/RenderFixture.h"

using namespace engine;

namespace {

// Most tests build a system with Make, switch off what would disturb the numbers, and compare its
// particles with hand-computed values. Time moves in two ways: Run calls Advance directly with a
// fixed step, while the collision and drawing tests step whole frames, because there the renderer
// drives the system. Collisions go from the system to the Floor set on the renderer, and come back
// through CollisionListener, which gathers the events for the test to read. Emission by rate is
// set to zero wherever Emit or bursts should be the only source.
class ParticleSystemTest : public rendertest::RenderFixture {
 protected:
  // The fixed seed makes every run draw the same random numbers, so a failure can be repeated.
  ParticleSystem* Make(const Vector3& position = Vector3(0)) {
    SceneObject* o = runtime().CreateObject("Particles");
    o->transform().SetPosition(position);
    auto* ps = o->AddComponent<ParticleSystem>();
    ps->randomSeed = 7;
    o->AddComponent<ParticleSystemRenderer>()->SetSharedMaterial(std::make_shared<Material>("Particle"));
    return ps;
  }
  // The bound is lowered by 1e-4 because adding up dt in floats can end just short of the total.
  // Without it, 1 s at 0.02 could take 51 steps instead of 50.
  static void Run(ParticleSystem* ps, float seconds, float dt = 0.02f) {
    for (float t = 0; t < seconds - 1e-4f; t += dt) ps->Advance(dt);
  }
};

TEST_F(ParticleSystemTest, RateAndBurstsEmitTheirCounts) {
  struct Case {
    const char* name;
    float rate;
    std::vector<ParticleBurst> bursts;
    float seconds;
    int expected;
  };
  // A burst lists its time, count, cycles and interval. Three cycles from 0.1 s at 0.2 s apart
  // fire at 0.1, 0.3 and 0.5, giving 3 * 5 = 15.
  const Case cases[] = {
      {"rate 20 for 1 s", 20, {}, 1.0f, 20},
      {"rate 20 for 0.5 s", 20, {}, 0.5f, 10},
      {"burst not reached yet", 0, {{0.5f, 7, 1, 0.01f}}, 0.48f, 0},
      {"one burst", 0, {{0.5f, 7, 1, 0.01f}}, 1.0f, 7},
      {"three cycles of a burst", 0, {{0.1f, 5, 3, 0.2f}}, 1.0f, 15},
      {"burst at the start", 0, {{0, 4, 1, 0.01f}}, 0.02f, 4},
      {"rate and burst", 10, {{0.2f, 3, 1, 0.01f}}, 1.0f, 13},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ParticleSystem* ps = Make();
    // Longer than any run in the table, so no particle dies and the live count equals the number
    // emitted.
    ps->main.startLifetime = 10;
    ps->emission.rateOverTime = c.rate;
    ps->emission.bursts = c.bursts;
    ps->Stop(true);
    ps->Play();
    Run(ps, c.seconds);
    // A steady rate may be one particle off where a step boundary falls, but bursts must match
    // exactly.
    EXPECT_NEAR(ps->particleCount(), c.expected, c.rate > 0 ? 1 : 0);
  }
}

TEST_F(ParticleSystemTest, LoopingCyclesRepeatBurstsAndOneShotsEnd) {
  ParticleSystem* ps = Make();
  ps->main.duration = 0.5f;
  ps->main.startLifetime = 0.3f;
  ps->emission.rateOverTime = 0;
  ps->emission.bursts = {{0.1f, 4, 1, 0.01f}};
  ps->Play();
  // Only rises in the count are added. That is exact because each burst is gone before the next:
  // born at 0.1 s, dead at 0.4 s, followed at 0.6 s. Four cycles of four give 16.
  int seen = 0;
  for (int i = 0; i < 100; ++i) {  // 2 s: four cycles
    int before = ps->particleCount();
    ps->Advance(0.02f);
    if (ps->particleCount() > before) seen += ps->particleCount() - before;
  }
  EXPECT_EQ(seen, 16);
  ps->main.loop = false;
  ps->Stop(true);
  ps->Play();
  Run(ps, 0.2f);
  EXPECT_EQ(ps->particleCount(), 4);
  // At 0.2 s the burst from 0.1 s is still alive and the 0.5 s duration is not over. By 1.2 s both
  // have ended.
  EXPECT_TRUE(ps->isPlaying());
  Run(ps, 1.0f);
  EXPECT_EQ(ps->particleCount(), 0) << "lifetime over";
  EXPECT_FALSE(ps->isPlaying()) << "a one-shot system stops once its particles are gone";
}

TEST_F(ParticleSystemTest, ParticlesMoveBySpeedAndGravityAndChangeOverLife) {
  ParticleSystem* ps = Make({0, 10, 0});
  ps->transform()->SetRotation(math::Euler({0, 90, 0}));  // local +z is world +x
  ps->main.startSpeed = 2;
  ps->main.startLifetime = 2;
  ps->main.gravityModifier = 1;
  ps->main.simulationSpace = ParticleSimulationSpace::World;
  // With no angle and no radius the cone shrinks to a single ray from the origin, so the path can
  // be computed exactly.
  ps->shape.angle = 0;
  ps->shape.radius = 0;
  ps->emission.rateOverTime = 0;
  ps->colorOverLifetime.enabled = true;
  ps->colorOverLifetime.color = Gradient(Color(1, 1, 1, 1), Color(0, 0, 0, 0));
  ps->sizeOverLifetime.enabled = true;
  ps->sizeOverLifetime.size = AnimationCurve::Linear(0, 1, 1, 0);
  ps->Emit(1);
  Run(ps, 1.0f, 0.01f);
  ASSERT_EQ(ps->particleCount(), 1);
  const Particle& p = ps->particles()[0];
  EXPECT_NEAR(p.position.x, 2.0f, 1e-3f);
  EXPECT_NEAR(p.position.z, 0.0f, 1e-3f);
  // Exact fall is 4.905 m in 1 s. Stepping at 0.01 s with velocity updated first gives 0.5 * 9.81
  // * 1.01 = 4.954 m, about 0.05 off, hence the wide tolerance. The velocity is a plain sum and
  // has no such error.
  EXPECT_NEAR(p.position.y, 10 - 0.5f * 9.81f, 0.06f);
  EXPECT_NEAR(p.velocity.y, -9.81f, 1e-3f);
  // After 1 s of a 2 s life, both the gradient and the size curve are halfway.
  EXPECT_NEAR(p.color.r, 0.5f, 0.01f);
  EXPECT_NEAR(p.size, 0.5f, 0.01f);
}

TEST_F(ParticleSystemTest, ShapesPlaceAndAimParticles) {
  // The object sits 3 units away from the origin, so the radius check below also shows that the
  // stored positions are local to the system.
  ParticleSystem* sphere = Make({3, 0, 0});
  sphere->shape.shapeType = ParticleShapeType::Sphere;
  sphere->shape.radius = 2;
  sphere->emission.rateOverTime = 0;
  sphere->Emit(200);
  for (const Particle& p : sphere->particles()) {
    EXPECT_LE(glm::length(p.position), 2.0f + 1e-4f);
    // Close to the centre the position has no dependable direction, so only particles farther out
    // are compared with their velocity.
    if (glm::length(p.position) > 1e-3f) EXPECT_GT(glm::dot(glm::normalize(p.position), glm::normalize(p.velocity)), 0.999f);
  }
  ParticleSystem* cone = Make();
  cone->shape.angle = 30;
  cone->shape.radius = 0.5f;
  cone->emission.rateOverTime = 0;
  cone->Emit(200);
  for (const Particle& p : cone->particles()) {
    // Cone particles start on a disc in the local z = 0 plane and leave within 30 degrees of +z,
    // so the z part of their direction is at least cos 30, about 0.866.
    EXPECT_NEAR(p.position.z, 0, 1e-5f);
    EXPECT_LE(std::hypot(p.position.x, p.position.y), 0.5f + 1e-4f);
    EXPECT_GE(glm::normalize(p.velocity).z, std::cos(glm::radians(30.0f)) - 1e-4f);
  }
}

TEST_F(ParticleSystemTest, SameSeedSameParticles) {
  ParticleSystem* a = Make();
  ParticleSystem* b = Make();
  b->randomSeed = a->randomSeed;
  Run(a, 0.5f);
  Run(b, 0.5f);
  ASSERT_EQ(a->particleCount(), b->particleCount());
  // Compared exactly, without a tolerance: equal seeds and equal steps must give identical floats.
  for (int i = 0; i < a->particleCount(); ++i) EXPECT_EQ(a->particles()[static_cast<size_t>(i)].position, b->particles()[static_cast<size_t>(i)].position);
}

// The floor y = 0 under every layer, hit object `floor`.
class Floor : public ParticleCollisionWorld {
 public:
  SceneObject* floor = nullptr;
  int casts = 0;
  // Solves o.y + t * d.y = 0 for t: from height 1 straight down, t = 1. Level or rising rays and
  // rays starting below the floor miss. t equals the distance only for a unit direction. The layer
  // argument is ignored.
  bool Raycast(const Vector3& o, const Vector3& d, float maxDistance, int, ParticleRayHit& hit) override {
    ++casts;
    if (d.y >= 0 || o.y < 0) return false;
    float t = -o.y / d.y;
    if (t > maxDistance) return false;
    hit = {o + d * t, {0, 1, 0}, t, floor};
    return true;
  }
};

class CollisionListener : public Behaviour {
 public:
  std::vector<SceneObject*> others;
  std::vector<ParticleCollisionEvent> events;
  // The events are fetched during the callback and appended, so the test can inspect those of all
  // frames after the run.
  void OnParticleCollision(SceneObject* other) override {
    others.push_back(other);
    std::vector<ParticleCollisionEvent> e;
    GetComponent<ParticleSystem>()->GetCollisionEvents(other, e);
    events.insert(events.end(), e.begin(), e.end());
  }
};

TEST_F(ParticleSystemTest, CollisionsBounceAndReachTheSystemsBehaviours) {
  Floor world;
  world.floor = runtime().CreateObject("Floor");
  renderer().SetParticleCollisionWorld(&world);
  ParticleSystem* ps = Make({0, 1, 0});
  ps->transform()->SetRotation(math::Euler({90, 0, 0}));  // shoot straight down
  ps->main.startSpeed = 5;
  ps->main.startSize = 0.2f;
  ps->main.simulationSpace = ParticleSimulationSpace::World;
  ps->shape.angle = 0;
  ps->shape.radius = 0;
  ps->emission.rateOverTime = 0;
  ps->collision.enabled = true;
  ps->collision.bounce = 0.5f;
  auto* listener = ps->gameObject()->AddComponent<CollisionListener>();
  ps->Emit(3);
  // At 5 m/s and 1/60 s a frame, 20 frames cover 1.67 m, enough to reach the floor 1 m below.
  StepFrames(20);  // the frame's render step advances the system
  ASSERT_FALSE(listener->others.empty());
  EXPECT_EQ(listener->others[0], world.floor);
  ASSERT_GE(listener->events.size(), 3u);
  for (const auto& e : listener->events) {
    EXPECT_NEAR(e.intersection.y, 0, 1e-4f);
    EXPECT_EQ(e.normal, Vector3(0, 1, 0));
    // The event carries the velocity on impact, still downwards, and not the one after the bounce.
    EXPECT_LT(e.velocity.y, 0);
    EXPECT_EQ(e.colliderObject.Get(), world.floor);
  }
  // 0.1 is half the start size, so the particle's edge touches the floor and not its centre.
  for (const Particle& p : ps->particles()) EXPECT_GE(p.position.y, 0.1f - 1e-4f) << "resting on the floor, not through it";

  // Without collision the particles fall through and nobody hears of it.
  listener->others.clear();
  ps->collision.enabled = false;
  // Removes the bounced particles, so that particles()[0] below is a fresh one. It falls 1.67 m
  // from height 1 to about -0.67, past the -0.5 limit.
  ps->Clear();
  ps->Emit(3);
  StepFrames(20);
  EXPECT_TRUE(listener->others.empty());
  EXPECT_LT(ps->particles()[0].position.y, -0.5f);
  // The renderer was given a pointer to a local object, so it has to be cleared before that object
  // goes out of scope.
  renderer().SetParticleCollisionWorld(nullptr);
}

TEST_F(ParticleSystemTest, RendererDrawsOneQuadAParticleFacingTheCamera) {
  Camera* cam = MakeCamera({0, 0, -10}, {0, 0, 0});
  ParticleSystem* ps = Make();
  ps->emission.rateOverTime = 0;
  ps->main.startSpeed = 0;
  ps->Emit(5);
  StepFrame();
  auto* r = ps->GetComponent<ParticleSystemRenderer>();
  EXPECT_TRUE(r->isVisible());
  const Mesh& m = r->mesh();
  ASSERT_EQ(m.vertexCount(), 20);
  ASSERT_EQ(m.triangleCount(), 10);
  // The cross product of two edges points out of the front face. It should oppose the camera's
  // forward direction, which means the quad faces the viewer.
  Vector3 n = glm::cross(m.vertices[1] - m.vertices[0], m.vertices[2] - m.vertices[0]);
  EXPECT_GT(glm::dot(glm::normalize(n), -cam->transform()->forward()), 0.99f);
}

}  // namespace
