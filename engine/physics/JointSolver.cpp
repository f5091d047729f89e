#include "engine/physics/JointSolver.h"

#include <algorithm>

namespace engine {

namespace {

JointImpulses* ImpulsesOf(const btSolverConstraint& row) {
  auto* c = static_cast<btTypedConstraint*>(row.m_originalContactPoint);
  if (!c || c->getUserConstraintType() != JointImpulses::kConstraintType) return nullptr;
  return static_cast<JointImpulses*>(c->getUserConstraintPtr());
}

// Calls f(first, count, impulses) for each constraint's run of rows in the pool.
template <class F>
void ForEachJoint(btAlignedObjectArray<btSolverConstraint>& pool, F&& f) {
  int n = pool.size();
  for (int i = 0; i < n;) {
    int end = i + 1;
    while (end < n && pool[end].m_originalContactPoint == pool[i].m_originalContactPoint) ++end;
    if (JointImpulses* cache = ImpulsesOf(pool[i])) f(i, end - i, *cache);
    i = end;
  }
}

}  // namespace

btScalar JointSolver::solveGroupCacheFriendlySetup(btCollisionObject** bodies, int numBodies,
                                                   btPersistentManifold** manifolds, int numManifolds,
                                                   btTypedConstraint** constraints, int numConstraints,
                                                   const btContactSolverInfo& info, btIDebugDraw* debugDrawer) {
  btScalar r = btSequentialImpulseConstraintSolver::solveGroupCacheFriendlySetup(
      bodies, numBodies, manifolds, numManifolds, constraints, numConstraints, info, debugDrawer);
  if (settings_.warmStart <= 0) return r;
  ForEachJoint(m_tmpSolverNonContactConstraintPool, [&](int first, int count, JointImpulses& cache) {
    if (cache.rows == 0 || cache.step + 1 != step_ || count > JointImpulses::kMaxRows) return;
    int shift = count - cache.rows;
    for (int j = 0; j < count; ++j) {
      int old = j - shift;
      if (old < 0 || old >= cache.rows) continue;
      btSolverConstraint& c = m_tmpSolverNonContactConstraintPool[first + j];
      btScalar impulse =
          std::clamp(cache.impulse[static_cast<size_t>(old)] * settings_.warmStart, c.m_lowerLimit, c.m_upperLimit);
      if (impulse == 0) continue;
      c.m_appliedImpulse = impulse;
      btSolverBody& a = m_tmpSolverBodyPool[c.m_solverBodyIdA];
      btSolverBody& b = m_tmpSolverBodyPool[c.m_solverBodyIdB];
      // As the solver applies a row's impulse: the inverse mass already holds the linear factor.
      if (a.m_originalBody) {
        a.internalGetDeltaLinearVelocity() += c.m_contactNormal1 * a.internalGetInvMass() * impulse;
        a.internalGetDeltaAngularVelocity() += c.m_angularComponentA * impulse;
      }
      if (b.m_originalBody) {
        b.internalGetDeltaLinearVelocity() += c.m_contactNormal2 * b.internalGetInvMass() * impulse;
        b.internalGetDeltaAngularVelocity() += c.m_angularComponentB * impulse;
      }
    }
  });
  return r;
}

btScalar JointSolver::solveGroupCacheFriendlyIterations(btCollisionObject** bodies, int numBodies,
                                                        btPersistentManifold** manifolds, int numManifolds,
                                                        btTypedConstraint** constraints, int numConstraints,
                                                        const btContactSolverInfo& info, btIDebugDraw* debugDrawer) {
  solveGroupCacheFriendlySplitImpulseIterations(bodies, numBodies, manifolds, numManifolds, constraints, numConstraints, info,
                                                debugDrawer);
  int passes = std::max(m_maxOverrideNumSolverIterations, info.m_numIterations);
  // Only a group of warm-started joints may stop early: ragdoll joints start from zero each step
  // and, cut short, leave a character trembling at rest.
  bool mayStopEarly = true;
  for (int i = 0; i < numConstraints && mayStopEarly; ++i)
    mayStopEarly = constraints[i]->getUserConstraintType() == JointImpulses::kConstraintType;
  ++groupsSolved_;
  for (int pass = 0; pass < passes; ++pass) {
    ++passesRun_;
    m_leastSquaresResidual = solveSingleIteration(pass, bodies, numBodies, manifolds, numManifolds, constraints,
                                                  numConstraints, info, debugDrawer);
    if (mayStopEarly && pass + 1 >= info.m_numIterations && m_leastSquaresResidual <= settings_.residualThreshold) break;
  }
  return 0;
}

btScalar JointSolver::solveGroupCacheFriendlyFinish(btCollisionObject** bodies, int numBodies,
                                                    const btContactSolverInfo& info) {
  ForEachJoint(m_tmpSolverNonContactConstraintPool, [&](int first, int count, JointImpulses& cache) {
    if (count > JointImpulses::kMaxRows) {
      cache.rows = 0;
      return;
    }
    cache.rows = count;
    cache.step = step_;
    for (int j = 0; j < count; ++j)
      cache.impulse[static_cast<size_t>(j)] = m_tmpSolverNonContactConstraintPool[first + j].m_appliedImpulse;
  });
  return btSequentialImpulseConstraintSolver::solveGroupCacheFriendlyFinish(bodies, numBodies, info);
}

}  // namespace engine
