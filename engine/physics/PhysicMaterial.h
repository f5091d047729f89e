// Surface properties of a collider: friction and bounciness, and how two surfaces that touch
// combine theirs. A collider without a material uses the defaults below.
#pragma once

#include <memory>

#include "engine/core/Asset.h"

namespace engine {

// When two surfaces disagree, the higher rule wins: Maximum, then Multiply, then Minimum, then
// Average.
enum class PhysicMaterialCombine { Average = 0, Minimum = 1, Multiply = 2, Maximum = 3 };

class PhysicMaterial : public Asset {
 public:
  // Coulomb friction coefficients (no unit). Bullet knows one coefficient per contact: sliding
  // uses dynamicFriction; staticFriction is kept for data and for code that reads it.
  float dynamicFriction = 0.6f;
  float staticFriction = 0.6f;
  // Restitution, 0 (no bounce) to 1 (keeps the approach speed).
  float bounciness = 0.0f;
  PhysicMaterialCombine frictionCombine = PhysicMaterialCombine::Average;
  PhysicMaterialCombine bounceCombine = PhysicMaterialCombine::Average;

  std::shared_ptr<PhysicMaterial> Clone() const;

  // The combined value of two surfaces (a or b may be null: the default material).
  static float CombineFriction(const PhysicMaterial* a, const PhysicMaterial* b);
  static float CombineBounciness(const PhysicMaterial* a, const PhysicMaterial* b);
  static float Combine(float a, float b, PhysicMaterialCombine ma, PhysicMaterialCombine mb);
};

}  // namespace engine
