// The joint solver's own row solving against Bullet's: a hinged chain swinging down onto a floor,
// stepped in two plain Bullet worlds, one with Bullet's solver and one with ours (no carried-over
// impulses, no early end), ends in the same poses to the bit.
#include <gtest/gtest.h>

#include <btBulletDynamicsCommon.h>

#include <cstring>
#include <memory>
#include <vector>

#include "engine/physics/JointSolver.h"

namespace physicstest {
namespace {

struct World {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
  std::unique_ptr<btDiscreteDynamicsWorld> world;
  btBoxShape floorShape{btVector3(20, 0.5f, 20)};
  btBoxShape linkShape{btVector3(0.2f, 0.2f, 0.4f)};
  std::vector<std::unique_ptr<btRigidBody>> bodies;
  std::vector<std::unique_ptr<btTypedConstraint>> joints;

  explicit World(std::unique_ptr<btSequentialImpulseConstraintSolver> s) : solver(std::move(s)) {
    world = std::make_unique<btDiscreteDynamicsWorld>(&dispatcher, &broadphase, solver.get(), &config);
    world->getSolverInfo().m_numIterations = 30;
    Add(0, floorShape, btVector3(0, -0.5f, 0));
    // A chain of ten links reaching out sideways from a fixed first link, falling as it swings.
    btRigidBody* before = Add(0, linkShape, btVector3(0, 3, 0));
    for (int i = 1; i <= 10; ++i) {
      btRigidBody* link = Add(1.0f + 0.1f * i, linkShape, btVector3(0, 3, 0.8f * i));
      auto* hinge = new btHingeConstraint(*before, *link, btVector3(0, 0, 0.4f), btVector3(0, 0, -0.4f), btVector3(1, 0, 0.2f),
                                          btVector3(1, 0, 0.2f));
      hinge->setLimit(-1.2f, 1.2f);
      joints.emplace_back(hinge);
      world->addConstraint(hinge, true);
      before = link;
    }
  }
  ~World() {
    for (auto& j : joints) world->removeConstraint(j.get());
    for (auto& b : bodies) world->removeRigidBody(b.get());
  }
  btRigidBody* Add(float mass, btCollisionShape& shape, const btVector3& at) {
    btVector3 inertia(0, 0, 0);
    if (mass > 0) shape.calculateLocalInertia(mass, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, &shape, inertia);
    info.m_startWorldTransform.setOrigin(at);
    info.m_friction = 0.7f;
    bodies.push_back(std::make_unique<btRigidBody>(info));
    bodies.back()->setActivationState(DISABLE_DEACTIVATION);
    world->addRigidBody(bodies.back().get());
    return bodies.back().get();
  }
  std::vector<float> Run(int steps) {
    for (int i = 0; i < steps; ++i) world->stepSimulation(0.02f, 0, 0.02f);
    std::vector<float> out;
    for (auto& b : bodies) {
      const btTransform& t = b->getWorldTransform();
      for (int k = 0; k < 3; ++k) out.push_back(t.getOrigin()[k]);
      const btQuaternion q = t.getRotation();
      out.insert(out.end(), {q.x(), q.y(), q.z(), q.w()});
    }
    return out;
  }
};

TEST(JointSolverTest, RowsAreSolvedToTheBitAsBulletSolvesThem) {
  World bullet(std::make_unique<btSequentialImpulseConstraintSolver>());
  auto ours = std::make_unique<engine::JointSolver>();
  ours->Apply({.passes = 30, .warmStart = 0, .residualThreshold = 0});
  World joint(std::move(ours));
  const std::vector<float> a = bullet.Run(150), b = joint.Run(150);
  ASSERT_EQ(a.size(), b.size());
  EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(float)), 0);
  EXPECT_LT(a[7 * 10 + 1], 1.0f) << "the chain came down onto the floor";
  EXPECT_GT(a[7 * 10 + 1], 0.1f) << "and lies on it";
}

}  // namespace
}  // namespace physicstest
