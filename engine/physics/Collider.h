// Base of every collider. A collider belongs to the nearest RigidBody up its hierarchy (that
// body's compound shape); without one it is static. Its geometry follows its object's transform
// and lossy scale, in the object's local space (metres). A trigger reports overlaps
// (OnTriggerEnter/Stay/Exit) and never pushes. Disabling the component takes it out of the
// world. Physics::IgnoreCollision makes two colliders pass through each other.
#pragma once

#include <cstdint>
#include <limits>
#include <memory>

#include "engine/core/Component.h"
#include "engine/math/Math.h"
#include "engine/math/Ray.h"
#include "engine/render/Mesh.h"

namespace engine {

class PhysicMaterial;
class PhysicsWorld;
class RigidBody;
struct RaycastHit;
struct ColliderRecord;

class Collider : public Component {
 public:
  enum class Kind { Box, Sphere, Capsule, Mesh };

  ~Collider() override;

  Kind kind() const { return kind_; }

  bool isTrigger() const { return isTrigger_; }
  void SetTrigger(bool on);

  // Null: the default material (friction 0.6, no bounce).
  const std::shared_ptr<PhysicMaterial>& material() const { return material_; }
  void SetMaterial(std::shared_ptr<PhysicMaterial> m) { material_ = std::move(m); }

  // The body this collider moves with, or null when it is static.
  RigidBody* attachedRigidbody() const;

  // World-space box around the collider as the physics world sees it (empty when it is not in
  // the world).
  Bounds bounds() const;

  // Casts a ray against this collider alone (even before the first physics step). Distances
  // in metres along the normalised ray direction.
  bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = std::numeric_limits<float>::infinity());

  // Grows on every change of shape parameters; the physics world rebuilds from it.
  uint64_t shapeVersion() const { return shapeVersion_; }

 protected:
  explicit Collider(Kind kind) : kind_(kind) {}
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void ShapeChanged();

 private:
  friend class BulletWorld;
  Kind kind_;
  bool isTrigger_ = false;
  std::shared_ptr<PhysicMaterial> material_;
  uint64_t shapeVersion_ = 1;
  PhysicsWorld* world_ = nullptr;
  ColliderRecord* record_ = nullptr;
};

}  // namespace engine
