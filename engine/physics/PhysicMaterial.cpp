/*
 * Copies surface materials and works out the friction and bounciness of two touching ones. Both
 * public combinations fill in a default material for a missing one and leave the arithmetic to
 * Combine.
 */
#include "engine/data/TypeRegistry.h"
#include "engine/physics/PhysicMaterial.h"

#include <algorithm>

namespace engine {

// Fields are copied one by one, so a new field must be added here too.
std::shared_ptr<PhysicMaterial> PhysicMaterial::Clone() const {
  auto m = std::make_shared<PhysicMaterial>();
  m->SetName(name());
  m->dynamicFriction = dynamicFriction;
  m->staticFriction = staticFriction;
  m->bounciness = bounciness;
  m->frictionCombine = frictionCombine;
  m->bounceCombine = bounceCombine;
  return m;
}

// When the two modes differ, the one with the higher enum value wins, so the enum's order matters
// and swapping the sides changes nothing. For example 0.4 with Average against 0.5 with Multiply
// gives 0.2.
float PhysicMaterial::Combine(float a, float b, PhysicMaterialCombine ma, PhysicMaterialCombine mb) {
  switch (std::max(ma, mb)) {
    case PhysicMaterialCombine::Maximum: return std::max(a, b);
    case PhysicMaterialCombine::Multiply: return a * b;
    case PhysicMaterialCombine::Minimum: return std::min(a, b);
    case PhysicMaterialCombine::Average: break;
  }
  return (a + b) * 0.5f;
}

float PhysicMaterial::CombineFriction(const PhysicMaterial* a, const PhysicMaterial* b) {
  // Built on first use and shared by later calls.
  static const PhysicMaterial def;
  if (!a) a = &def;
  if (!b) b = &def;
  return Combine(a->dynamicFriction, b->dynamicFriction, a->frictionCombine, b->frictionCombine);
}

float PhysicMaterial::CombineBounciness(const PhysicMaterial* a, const PhysicMaterial* b) {
  static const PhysicMaterial def;
  if (!a) a = &def;
  if (!b) b = &def;
  return Combine(a->bounciness, b->bounciness, a->bounceCombine, b->bounceCombine);
}

SERPENT_REGISTER(PhysicMaterial) {
  // These numbers should agree with the enum's own values, whose order Combine relies on.
  RegisterEnum<PhysicMaterialCombine>({{"Average", 0}, {"Minimum", 1}, {"Multiply", 2}, {"Maximum", 3}});
  type.Field("dynamicFriction", &PhysicMaterial::dynamicFriction);
  type.Field("staticFriction", &PhysicMaterial::staticFriction);
  type.Field("bounciness", &PhysicMaterial::bounciness);
  type.Field("frictionCombine", &PhysicMaterial::frictionCombine);
  type.Field("bounceCombine", &PhysicMaterial::bounceCombine);
}

}  // namespace engine
