#include "engine/physics/JointSolver.h"

#include <emmintrin.h>

#include <algorithm>

namespace engine {

namespace {

// Bullet's own row solver, the inner loop of every pass, works one float at a time in the build
// we link. These do the same sums in the same order, three lanes at once, so they give the same
// floats to the bit.

// Three lanes and the padding. Bullet built without SSE does not keep its solver bodies on 16-byte
// boundaries, so the loads are unaligned.
inline __m128 Lanes(const btVector3& v) { return _mm_loadu_ps(v.m_floats); }

// x·x' + y·y' + z·z', added in that order as btVector3::dot adds them.
inline float Dot(const btVector3& a, const btVector3& b) {
  const __m128 p = _mm_mul_ps(Lanes(a), Lanes(b));
  const __m128 xy = _mm_add_ss(p, _mm_shuffle_ps(p, p, _MM_SHUFFLE(1, 1, 1, 1)));
  return _mm_cvtss_f32(_mm_add_ss(xy, _mm_shuffle_ps(p, p, _MM_SHUFFLE(2, 2, 2, 2))));
}

// btSolverBody::internalApplyImpulse(normal * invMass, angular, impulse); the fourth lane is
// left as it was.
inline void ApplyImpulse(btSolverBody& body, const btVector3& normal, const btVector3& angular, float impulse) {
  if (!body.m_originalBody) return;
  const __m128 xyz = _mm_castsi128_ps(_mm_set_epi32(0, -1, -1, -1));
  const __m128 i = _mm_set1_ps(impulse);
  const __m128 linear = _mm_mul_ps(_mm_mul_ps(_mm_mul_ps(Lanes(normal), Lanes(body.internalGetInvMass())), i),
                                   Lanes(body.m_linearFactor));
  const __m128 turn = _mm_mul_ps(Lanes(angular), _mm_mul_ps(i, Lanes(body.m_angularFactor)));
  btVector3& dv = body.internalGetDeltaLinearVelocity();
  btVector3& dw = body.internalGetDeltaAngularVelocity();
  _mm_storeu_ps(dv.m_floats, _mm_add_ps(Lanes(dv), _mm_and_ps(linear, xyz)));
  _mm_storeu_ps(dw.m_floats, _mm_add_ps(Lanes(dw), _mm_and_ps(turn, xyz)));
}

// One row: the impulse that removes its velocity error, clamped to its limits (the upper one
// only for joint and friction rows), applied to both bodies. Returns the velocity change.
template <bool kUpperLimit>
btScalar SolveRow(btSolverBody& a, btSolverBody& b, const btSolverConstraint& c) {
  btScalar delta = c.m_rhs - btScalar(c.m_appliedImpulse) * c.m_cfm;
  const btScalar dv1 = Dot(c.m_contactNormal1, a.internalGetDeltaLinearVelocity()) +
                       Dot(c.m_relpos1CrossNormal, a.internalGetDeltaAngularVelocity());
  const btScalar dv2 = Dot(c.m_contactNormal2, b.internalGetDeltaLinearVelocity()) +
                       Dot(c.m_relpos2CrossNormal, b.internalGetDeltaAngularVelocity());
  delta -= dv1 * c.m_jacDiagABInv;
  delta -= dv2 * c.m_jacDiagABInv;
  const btScalar sum = btScalar(c.m_appliedImpulse) + delta;
  if (sum < c.m_lowerLimit) {
    delta = c.m_lowerLimit - c.m_appliedImpulse;
    c.m_appliedImpulse = c.m_lowerLimit;
  } else if (kUpperLimit && sum > c.m_upperLimit) {
    delta = c.m_upperLimit - c.m_appliedImpulse;
    c.m_appliedImpulse = c.m_upperLimit;
  } else {
    c.m_appliedImpulse = sum;
  }
  ApplyImpulse(a, c.m_contactNormal1, c.m_angularComponentA, delta);
  ApplyImpulse(b, c.m_contactNormal2, c.m_angularComponentB, delta);
  return delta * (1. / c.m_jacDiagABInv);
}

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
  // Bullet's setup picks its own row solvers whenever the solver mode changes: ours go in after.
  m_resolveSingleConstraintRowGeneric = &SolveRow<true>;
  m_resolveSingleConstraintRowLowerLimit = &SolveRow<false>;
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
  // Our own pass (the rows called directly) does what Bullet's does in its plain mode: joints in
  // order, then contacts, friction and rolling friction. Shuffled or interleaved orders, and the
  // one joint type that still solves itself the old way, keep Bullet's pass.
  ownPasses_ = !(info.m_solverMode & (SOLVER_RANDMIZE_ORDER | SOLVER_INTERLEAVE_CONTACT_AND_FRICTION_CONSTRAINTS));
  for (int i = 0; i < numConstraints && ownPasses_; ++i)
    ownPasses_ = constraints[i]->getConstraintType() != CONETWIST_CONSTRAINT_TYPE;
  ++groupsSolved_;
  for (int pass = 0; pass < passes; ++pass) {
    ++passesRun_;
    m_leastSquaresResidual = solveSingleIteration(pass, bodies, numBodies, manifolds, numManifolds, constraints,
                                                  numConstraints, info, debugDrawer);
    if (mayStopEarly && pass + 1 >= info.m_numIterations && m_leastSquaresResidual <= settings_.residualThreshold) break;
  }
  return 0;
}

btScalar JointSolver::solveSingleIteration(int iteration, btCollisionObject** bodies, int numBodies,
                                           btPersistentManifold** manifolds, int numManifolds,
                                           btTypedConstraint** constraints, int numConstraints,
                                           const btContactSolverInfo& info, btIDebugDraw* debugDrawer) {
  if (!ownPasses_)
    return btSequentialImpulseConstraintSolver::solveSingleIteration(iteration, bodies, numBodies, manifolds, numManifolds,
                                                                     constraints, numConstraints, info, debugDrawer);
  btScalar residual = 0;
  auto solve = [&](auto row, btSolverConstraint& c) {
    const btScalar r = row(m_tmpSolverBodyPool[c.m_solverBodyIdA], m_tmpSolverBodyPool[c.m_solverBodyIdB], c);
    residual = btMax(residual, r * r);
  };
  for (int j = 0; j < m_tmpSolverNonContactConstraintPool.size(); ++j) {
    btSolverConstraint& c = m_tmpSolverNonContactConstraintPool[m_orderNonContactConstraintPool[j]];
    if (iteration < c.m_overrideNumSolverIterations) solve(SolveRow<true>, c);
  }
  if (iteration >= info.m_numIterations) return residual;
  for (int j = 0; j < m_tmpSolverContactConstraintPool.size(); ++j)
    solve(SolveRow<false>, m_tmpSolverContactConstraintPool[m_orderTmpConstraintPool[j]]);
  for (int j = 0; j < m_tmpSolverContactFrictionConstraintPool.size(); ++j) {
    btSolverConstraint& f = m_tmpSolverContactFrictionConstraintPool[m_orderFrictionConstraintPool[j]];
    const btScalar total = m_tmpSolverContactConstraintPool[f.m_frictionIndex].m_appliedImpulse;
    if (total > btScalar(0)) {
      f.m_lowerLimit = -(f.m_friction * total);
      f.m_upperLimit = f.m_friction * total;
      solve(SolveRow<true>, f);
    }
  }
  for (int j = 0; j < m_tmpSolverContactRollingFrictionConstraintPool.size(); ++j) {
    btSolverConstraint& f = m_tmpSolverContactRollingFrictionConstraintPool[j];
    const btScalar total = m_tmpSolverContactConstraintPool[f.m_frictionIndex].m_appliedImpulse;
    if (total > btScalar(0)) {
      btScalar magnitude = f.m_friction * total;
      if (magnitude > f.m_friction) magnitude = f.m_friction;
      f.m_lowerLimit = -magnitude;
      f.m_upperLimit = magnitude;
      solve(SolveRow<true>, f);
    }
  }
  return residual;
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
