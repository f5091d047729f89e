// One physics step of a hinged chain (25, 100 or 300 segments) driven along a 750 m closed
// triangle-mesh track (floor and side walls), much as the game drives the snake: the head turns
// towards an aim point by a rotation move, every segment is held to 5 m/s and has its spin
// cancelled. The head is pushed, harder the longer the chain, as the game pushes it; past the 60
// segments it hauls on its own, what of the push the cap would take back brings each segment up
// to the speed of the one ahead, as in the game; the joints carry the rest.
//   BM_ChainStep/engine/<solver>/<segments>: through our layer (components, pose sync,
//       write-back, contact tracking and dispatch), one Runtime frame holding one physics step;
//       <solver> is "before" (60 cold passes over every joint, as the engine first shipped) or
//       "after" (the engine's joint solver settings now)
//   BM_ChainStep/bullet: 100 segments with the "before" settings stepped by Bullet directly
// Counters: the worst gap between two joined anchors (mm) and the worst hinge angle past its
// limit (degrees) over the timed steps, and how many segments left the track. At the end a table
// puts before and after side by side, and the engine / Bullet ratio is printed.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>
#include <BulletCollision/CollisionDispatch/btInternalEdgeUtility.h>
#include <BulletCollision/CollisionShapes/btTriangleInfoMap.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/BulletWorld.h"
#include "engine/physics/HingeJoint.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"

using namespace engine;

namespace {

constexpr int kBulletSegments = 100;
constexpr float kLimit = 10;  // degrees either way
constexpr float kTrackLength = 750;
constexpr float kRadius = kTrackLength / (2 * 3.14159265f);
constexpr float kDt = 0.02f;
constexpr int kWarmUpSteps = 100;
const Vector3 kSegmentSize(0.6f, 0.5f, 1.0f);
// The head's velocity change per step and segment, m/s: the game's push (70 * 0.02 * 0.4).
constexpr float kPushPerSegment = 0.56f;
constexpr float kMaxSpeed = 5;

// The track's centre line: a loop with a gentle wobble, so the chain always bends.
Vector3 Centre(float angle) {
  float r = kRadius + 4 * std::sin(angle * 6);
  return Vector3(std::cos(angle) * r, 0, std::sin(angle) * r);
}

std::shared_ptr<Mesh> TrackMesh() {
  auto m = std::make_shared<Mesh>();
  m->SetName("track");
  const int samples = static_cast<int>(kTrackLength);
  for (int i = 0; i < samples; ++i) {
    float a = 2 * 3.14159265f * i / samples;
    Vector3 c = Centre(a);
    Vector3 side = glm::normalize(Vector3(c.x, 0, c.z));
    for (Vector3 p : {c - side * 2.0f + Vector3(0, 1, 0), c - side * 2.0f, c + side * 2.0f, c + side * 2.0f + Vector3(0, 1, 0)})
      m->vertices.push_back(p);
  }
  for (int i = 0; i < samples; ++i) {
    int a = i * 4, b = ((i + 1) % samples) * 4;
    for (int k = 0; k < 3; ++k) {  // inner wall, floor, outer wall
      m->triangles.insert(m->triangles.end(), {a + k, b + k, a + k + 1, a + k + 1, b + k, b + k + 1});
    }
  }
  m->RecalculateBounds();
  return m;
}

// Segment i's starting pose: along the centre line, facing the way the chain runs.
void SegmentPose(int i, Vector3& pos, Quaternion& rot) {
  float a = -static_cast<float>(i) / kRadius;
  Vector3 c = Centre(a), ahead = Centre(a + 0.01f);
  pos = c + Vector3(0, 0.3f, 0);
  rot = math::LookRotation(glm::normalize(ahead - c));
}

float AngleOf(const Vector3& p) { return std::atan2(p.z, p.x); }

Vector3 AimPoint(const Vector3& head) {
  float a = AngleOf(head) + 0.62f / kRadius;
  return Centre(a);
}

// The game's head hauls this many segments on its own; what of its push the cap would take back
// brings each segment past them up to the speed of the one ahead, along the way to it.
constexpr size_t kHauledByHead = 60;
template <class Position, class Velocity, class Mass, class Push>
void HandOnPush(size_t n, float headSpeed, float headMass, Position position, Velocity velocity, Mass mass, Push push) {
  if (n <= kHauledByHead + 1 || headSpeed <= kMaxSpeed) return;
  float budget = (headSpeed - kMaxSpeed) * headMass;
  float aheadSpeed = kMaxSpeed;
  for (size_t i = kHauledByHead; i < n && budget > 0; ++i) {
    Vector3 to = glm::normalize(position(i - 1) - position(i));
    float along = glm::dot(velocity(i), to);
    if (i == kHauledByHead) {  // the last one hauled: the pace of the rest
      aheadSpeed = std::clamp(along, 0.0f, kMaxSpeed);
      continue;
    }
    float dv = std::min(std::max(0.0f, aheadSpeed - along), budget / mass(i));
    if (dv > 0) push(i, to * dv);
    budget -= dv * mass(i);
    aheadSpeed = std::min(aheadSpeed, along + dv);
  }
}

std::map<std::string, double> g_nsPerStep;
struct ChainResult {
  double gapMm = 0, pastLimitDeg = 0, offTrack = 0, passes = 0;
};
std::map<std::string, ChainResult> g_chain;  // by benchmark name

// The old settings, kept here so that the gain stays measurable.
JointSolverSettings Before() { return JointSolverSettings{60, 0, 0}; }

// ---- our layer ----------------------------------------------------------------------------------

class Drive : public Behaviour {
 public:
  std::vector<RigidBody*> seg;
  void FixedUpdate() override {
    RigidBody* head = seg[0];
    Vector3 p = head->position();
    Vector3 d = AimPoint(p) - Vector3(p.x, 0, p.z);
    head->MoveRotation(math::Slerp(head->rotation(), math::LookRotation(d), 15 * kDt));
    head->AddForce(glm::normalize(d) * kPushPerSegment * static_cast<float>(seg.size()), ForceMode::VelocityChange);
    HandOnPush(
        seg.size(), glm::length(head->velocity()), head->mass(), [&](size_t i) { return seg[i]->position(); },
        [&](size_t i) { return seg[i]->velocity(); }, [&](size_t i) { return seg[i]->mass(); },
        [&](size_t i, const Vector3& dv) { seg[i]->AddForce(dv, ForceMode::VelocityChange); });
    for (RigidBody* s : seg) {
      Vector3 v = s->velocity();
      if (glm::dot(v, v) > kMaxSpeed * kMaxSpeed) s->SetVelocity(glm::normalize(v) * kMaxSpeed);
      s->SetAngularVelocity(Vector3(0));
    }
  }
};

// Segments below the floor or outside the walls.
int OffTrack(const std::vector<RigidBody*>& seg) {
  int n = 0;
  for (RigidBody* s : seg) {
    Vector3 p = s->position();
    Vector3 c = Centre(AngleOf(p));
    if (p.y < -0.2f || glm::length(Vector3(p.x, 0, p.z) - c) > 2.5f) ++n;
  }
  return n;
}

void BM_ChainStepEngine(benchmark::State& state, bool before) {
  Log::SetQuiet(true);
  const int kSegments = static_cast<int>(state.range(0));
  auto rt = std::make_unique<Runtime>();
  PhysicsWorld& world = rt->Module<PhysicsWorld>();
  if (before) world.bullet().SetJointSolver(Before());
  SceneObject* track = rt->CreateObject("track");
  track->AddComponent<MeshCollider>()->SetSharedMesh(TrackMesh());
  std::vector<RigidBody*> seg;
  std::vector<HingeJoint*> joints;
  for (int i = 0; i < kSegments; ++i) {
    SceneObject* o = rt->CreateObject("seg" + std::to_string(i));
    Vector3 pos;
    Quaternion rot;
    SegmentPose(i, pos, rot);
    o->transform().SetPositionAndRotation(pos, rot);
    o->AddComponent<BoxCollider>()->SetSize(kSegmentSize);
    auto* rb = o->AddComponent<RigidBody>();
    rb->SetDrag(0.15f);
    rb->SetCollisionDetectionMode(CollisionDetectionMode::ContinuousDynamic);
    seg.push_back(rb);
  }
  for (int i = 0; i + 1 < kSegments; ++i) {
    auto* j = seg[static_cast<size_t>(i)]->gameObject()->AddComponent<HingeJoint>();
    j->SetAnchor(Vector3(0, 0, -0.5f));
    j->SetConnectedBody(seg[static_cast<size_t>(i) + 1]);
    j->SetAxis(Vector3(0, 1, 0));
    j->SetLimits({-kLimit, kLimit, 0});
    j->SetUseLimits(true);
    j->SetSpring({20, 2, 0});
    j->SetUseSpring(true);
    joints.push_back(j);
  }
  seg[0]->gameObject()->AddComponent<Drive>()->seg = seg;
  for (int i = 0; i < kWarmUpSteps; ++i) rt->Frame(kDt);
  const JointSolver& solver = world.bullet().solver();
  uint64_t passes0 = solver.passesRun();
  int64_t steps = 0;
  ChainResult worst;
  for (auto _ : state) {
    rt->Frame(kDt);
    ++steps;
    state.PauseTiming();
    for (size_t i = 0; i < joints.size(); ++i) {
      Vector3 a = seg[i]->transform()->TransformPoint(joints[i]->anchor());
      Vector3 b = seg[i + 1]->transform()->TransformPoint(joints[i]->connectedAnchor());
      worst.gapMm = std::max(worst.gapMm, 1000.0 * glm::length(a - b));
      worst.pastLimitDeg = std::max(worst.pastLimitDeg, std::fabs(joints[i]->angle()) - static_cast<double>(kLimit));
    }
    state.ResumeTiming();
  }
  worst.offTrack = OffTrack(seg);
  // Solver passes per step, over every island Bullet solves (the chain's, and small ones of
  // 10 passes for bodies touching nothing but the track).
  worst.passes = steps ? static_cast<double>(solver.passesRun() - passes0) / static_cast<double>(steps) : 0;
  state.counters["passes"] = worst.passes;
  state.counters["gap_mm"] = worst.gapMm;
  state.counters["past_limit_deg"] = worst.pastLimitDeg;
  state.counters["off_track"] = worst.offTrack;
  g_chain[std::string("BM_ChainStep/engine/") + (before ? "before/" : "after/") + std::to_string(kSegments)] = worst;
}

// ---- Bullet directly ----------------------------------------------------------------------------

bool SmoothEdges(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int, const btCollisionObjectWrapper* w1,
                 int partId1, int index1) {
  (void)w0;
  if (w1->getCollisionShape()->getShapeType() == TRIANGLE_SHAPE_PROXYTYPE)
    btAdjustInternalEdgeContacts(cp, w1, w0, partId1, index1);
  return true;
}

btVector3 Bt(const Vector3& v) { return btVector3(v.x, v.y, v.z); }
btQuaternion Bt(const Quaternion& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
Vector3 Glm(const btVector3& v) { return Vector3(v.x(), v.y(), v.z()); }
Quaternion Glm(const btQuaternion& q) { return Quaternion(q.w(), q.x(), q.y(), q.z()); }

float Damping(float drag) { return 1 - std::pow(1 - drag * kDt, 1 / kDt); }

void BM_ChainStepBullet(benchmark::State& state) {
  const int kSegments = kBulletSegments;
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher(&config);
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &config);
  world.setGravity(btVector3(0, -9.81f, 0));
  gContactAddedCallback = SmoothEdges;

  auto mesh = TrackMesh();
  std::vector<float> positions;
  for (const Vector3& v : mesh->vertices) positions.insert(positions.end(), {v.x, v.y, v.z});
  std::vector<int> indices(mesh->triangles.begin(), mesh->triangles.end());
  btTriangleIndexVertexArray arrays(static_cast<int>(indices.size() / 3), indices.data(), 3 * sizeof(int),
                                    static_cast<int>(mesh->vertices.size()), positions.data(), 3 * sizeof(float));
  btBvhTriangleMeshShape trackShape(&arrays, true, true);
  btTriangleInfoMap edges;
  btGenerateInternalEdgeInfo(&trackShape, &edges);
  btCollisionObject track;
  track.setCollisionShape(&trackShape);
  track.setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
  // Our layer averages the two frictions (0.6 each); Bullet multiplies them.
  track.setFriction(std::sqrt(0.6f));
  world.addCollisionObject(&track);

  btBoxShape box(Bt(kSegmentSize * 0.5f));
  btVector3 inertia;
  box.calculateLocalInertia(1, inertia);
  std::vector<std::unique_ptr<btRigidBody>> seg;
  for (int i = 0; i < kSegments; ++i) {
    Vector3 pos;
    Quaternion rot;
    SegmentPose(i, pos, rot);
    btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, &box, inertia);
    info.m_startWorldTransform = btTransform(Bt(rot), Bt(pos));
    info.m_friction = std::sqrt(0.6f);
    info.m_linearDamping = Damping(0.15f);
    info.m_angularDamping = Damping(0.05f);
    info.m_linearSleepingThreshold = 0.1f;
    info.m_angularSleepingThreshold = 0.1f;
    auto rb = std::make_unique<btRigidBody>(info);
    rb->setCcdMotionThreshold(0.125f);
    rb->setCcdSweptSphereRadius(0.2f);
    world.addRigidBody(rb.get());
    seg.push_back(std::move(rb));
  }
  // Hinges about local up at the back face of each segment, rest pose as laid out.
  btMatrix3x3 basis(0, 1, 0, 1, 0, 0, 0, 0, -1);  // columns: the axis (up), then two perpendiculars
  std::vector<std::unique_ptr<btGeneric6DofSpring2Constraint>> joints;
  for (int i = 0; i + 1 < kSegments; ++i) {
    btRigidBody& a = *seg[static_cast<size_t>(i)];
    btRigidBody& b = *seg[static_cast<size_t>(i) + 1];
    btTransform frameA(basis, btVector3(0, 0, -0.5f));
    btTransform frameB = b.getWorldTransform().inverse() * a.getWorldTransform() * frameA;
    auto c = std::make_unique<btGeneric6DofSpring2Constraint>(a, b, frameA, frameB, RO_XYZ);
    c->setLinearLowerLimit(btVector3(0, 0, 0));
    c->setLinearUpperLimit(btVector3(0, 0, 0));
    c->setAngularLowerLimit(btVector3(-10 * math::kDeg2Rad, 0, 0));
    c->setAngularUpperLimit(btVector3(10 * math::kDeg2Rad, 0, 0));
    c->enableSpring(3, true);
    c->setStiffness(3, 20);
    c->setDamping(3, 2);
    c->setEquilibriumPoint(3, 0);
    for (int k = 0; k < 6; ++k) {
      c->setParam(BT_CONSTRAINT_STOP_ERP, 0.8f, k);
      c->setParam(BT_CONSTRAINT_STOP_CFM, 0, k);
    }
    c->setOverrideNumSolverIterations(60);
    world.addConstraint(c.get(), true);
    joints.push_back(std::move(c));
  }

  auto step = [&] {
    btRigidBody& head = *seg[0];
    Vector3 p = Glm(head.getCenterOfMassPosition());
    Vector3 d = AimPoint(p) - Vector3(p.x, 0, p.z);
    Quaternion now = Glm(head.getWorldTransform().getRotation());
    Quaternion target = math::Slerp(now, math::LookRotation(d), 15 * kDt);
    btVector3 lin, ang;
    btTransformUtil::calculateVelocity(head.getWorldTransform(), btTransform(Bt(target), head.getWorldTransform().getOrigin()),
                                       kDt, lin, ang);
    head.setLinearVelocity(head.getLinearVelocity() + Bt(glm::normalize(d) * kPushPerSegment * static_cast<float>(kSegments)));
    HandOnPush(
        seg.size(), head.getLinearVelocity().length(), 1.0f, [&](size_t i) { return Glm(seg[i]->getCenterOfMassPosition()); },
        [&](size_t i) { return Glm(seg[i]->getLinearVelocity()); }, [](size_t) { return 1.0f; },
        [&](size_t i, const Vector3& dv) { seg[i]->setLinearVelocity(seg[i]->getLinearVelocity() + Bt(dv)); });
    for (auto& s : seg) {
      btVector3 v = s->getLinearVelocity();
      if (v.length2() > kMaxSpeed * kMaxSpeed) s->setLinearVelocity(v.normalized() * kMaxSpeed);
      s->setAngularVelocity(btVector3(0, 0, 0));
      s->activate(true);
    }
    head.setAngularVelocity(ang);  // the rotation move, carried by a velocity for the step
    world.stepSimulation(kDt, 0, kDt);
    head.setAngularVelocity(btVector3(0, 0, 0));
  };
  for (int i = 0; i < kWarmUpSteps; ++i) step();
  for (auto _ : state) step();
  Vector3 head = Glm(seg[0]->getCenterOfMassPosition());
  state.counters["head_y"] = head.y;
  state.counters["track_angle"] = AngleOf(head);
  for (auto& c : joints) world.removeConstraint(c.get());
  for (auto& s : seg) world.removeRigidBody(s.get());
  world.removeCollisionObject(&track);
  gContactAddedCallback = nullptr;
}

BENCHMARK_CAPTURE(BM_ChainStepEngine, before, true)->Name("BM_ChainStep/engine/before")->Arg(25)->Arg(100)->Arg(300)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ChainStepEngine, after, false)->Name("BM_ChainStep/engine/after")->Arg(25)->Arg(100)->Arg(300)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ChainStepBullet)->Name("BM_ChainStep/bullet")->Unit(benchmark::kMicrosecond);

// Keeps the time per step of each run so that the ratio can be printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs)
      if (r.iterations > 0 && r.run_type == Run::RT_Iteration)
        g_nsPerStep[r.benchmark_name()] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  bool header = false;
  for (int n : {25, 100, 300}) {
    std::string b = "BM_ChainStep/engine/before/" + std::to_string(n), a = "BM_ChainStep/engine/after/" + std::to_string(n);
    if (!g_nsPerStep.count(b) || !g_nsPerStep.count(a)) continue;
    if (!header) {
      std::printf("\n%8s | %12s %12s %7s | %10s %10s | %12s %12s | %9s %9s | %7s %7s\n", "segments", "before us", "after us",
                  "ratio", "gap mm", "gap mm", "past lim deg", "past lim deg", "off track", "off track", "passes", "passes");
      std::printf("%8s | %12s %12s %7s | %10s %10s | %12s %12s | %9s %9s | %7s %7s\n", "", "", "", "", "before", "after",
                  "before", "after", "before", "after", "before", "after");
      header = true;
    }
    const ChainResult& rb = g_chain[b];
    const ChainResult& ra = g_chain[a];
    std::printf("%8d | %12.1f %12.1f %7.2f | %10.2f %10.2f | %12.2f %12.2f | %9.0f %9.0f | %7.1f %7.1f\n", n,
                g_nsPerStep[b], g_nsPerStep[a], g_nsPerStep[a] / g_nsPerStep[b], rb.gapMm, ra.gapMm, rb.pastLimitDeg,
                ra.pastLimitDeg, rb.offTrack, ra.offTrack, rb.passes, ra.passes);
  }
  auto ours = g_nsPerStep.find("BM_ChainStep/engine/after/100");
  auto bullet = g_nsPerStep.find("BM_ChainStep/bullet");
  if (ours != g_nsPerStep.end() && bullet != g_nsPerStep.end() && bullet->second > 0)
    std::printf("ratio engine (after) / bullet (before) per physics step at 100 segments: %.2f (%.1f us vs %.1f us)\n", ours->second / bullet->second,
                ours->second, bullet->second);
  benchmark::Shutdown();
  return 0;
}
