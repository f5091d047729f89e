// Bullet's sequential-impulse solver, with the joints' impulses carried over from one step to the
// next (warm starting) and an early end to the joint passes. Bullet warm-starts contacts but
// starts every joint row from zero, so a long chain needs many passes each step just to pass a
// pull from one end to the other; started from a share of last step's answer it needs fewer.
// Internal to engine/physics.
//
// Only a share is carried over: a joint row's impulse also holds the push that pulls a drifted
// joint back into place, and carried over whole that push adds up from step to step until a
// hanging chain bounces (from about 0.7 on). Half keeps chains as tight as 60 cold passes did
// with 40. (Carrying over only the velocity part and correcting in a second cold phase kept
// hanging chains tighter, but took as many passes and left a fat snake's joints shaking.)
//
// Each constraint's user pointer names its JointImpulses. Rows are matched to last step's from
// the end: a 6-DoF spring constraint lists its free axis's limit row first, and that row comes
// and goes as the hinge reaches and leaves a limit; the rows after it keep their order.
#pragma once

#include <btBulletDynamicsCommon.h>

#include <array>
#include <cstdint>

namespace engine {

struct JointImpulses {
  static constexpr int kMaxRows = 16;
  // The user constraint type that marks a constraint whose user pointer is its JointImpulses;
  // others (ragdoll joints) keep Bullet's defaults and are solved from zero.
  static constexpr int kConstraintType = 0x5e1f;
  int rows = 0;       // 0: nothing to start from
  uint64_t step = 0;  // the step they were solved in
  std::array<btScalar, kMaxRows> impulse{};
};

struct JointSolverSettings {
  // Most solver passes over the joint rows per step. The early exit ends most steps well before;
  // at 40 or 50 a 56-segment snake's finish run came apart on the platform.
  int passes = 60;
  float warmStart = 0.5f;  // share of last step's joint impulses applied first (0: none)
  // Joint passes end early once no row's velocity changed by more than the root of this in a
  // pass, (m/s)^2; never before the contacts have had the world's iteration count (0: never).
  // Off by default: the early exit let a thrown ragdoll and a long snake's finish run come apart.
  float residualThreshold = 1e-3f;
};

class JointSolver : public btSequentialImpulseConstraintSolver {
 public:
  void Apply(const JointSolverSettings& s) { settings_ = s; }
  // Called before each world step: only the impulses of the step just before count.
  void BeginStep() { ++step_; }
  // Passes run and island groups solved since the world began, for benchmarks.
  uint64_t passesRun() const { return passesRun_; }
  uint64_t groupsSolved() const { return groupsSolved_; }

 protected:
  btScalar solveGroupCacheFriendlySetup(btCollisionObject** bodies, int numBodies, btPersistentManifold** manifolds,
                                        int numManifolds, btTypedConstraint** constraints, int numConstraints,
                                        const btContactSolverInfo& info, btIDebugDraw* debugDrawer) override;
  btScalar solveGroupCacheFriendlyIterations(btCollisionObject** bodies, int numBodies, btPersistentManifold** manifolds,
                                             int numManifolds, btTypedConstraint** constraints, int numConstraints,
                                             const btContactSolverInfo& info, btIDebugDraw* debugDrawer) override;
  btScalar solveGroupCacheFriendlyFinish(btCollisionObject** bodies, int numBodies, const btContactSolverInfo& info) override;
  btScalar solveSingleIteration(int iteration, btCollisionObject** bodies, int numBodies, btPersistentManifold** manifolds,
                                int numManifolds, btTypedConstraint** constraints, int numConstraints,
                                const btContactSolverInfo& info, btIDebugDraw* debugDrawer) override;

 private:
  JointSolverSettings settings_;
  uint64_t step_ = 1;
  uint64_t passesRun_ = 0, groupsSolved_ = 0;
  bool ownPasses_ = false;  // this group's passes run through our own loop
};

}  // namespace engine
