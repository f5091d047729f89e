// What a contact callback receives. Everything is seen from the receiving collider: normals
// point from the other collider towards this one (a floor under a body gives an up normal).
// Pointers are valid during the callback only.
#pragma once

#include <vector>

#include "engine/math/Math.h"

namespace engine {

class Collider;
class RigidBody;
class SceneObject;
class Transform;

struct ContactPoint {
  Vector3 point{0, 0, 0};   // world, metres
  Vector3 normal{0, 1, 0};  // world, unit, from the other collider towards this one
  float separation = 0;     // metres; negative while the shapes overlap
  Collider* thisCollider = nullptr;
  Collider* otherCollider = nullptr;
};

struct Collision {
  Collider* thisCollider = nullptr;
  Collider* collider = nullptr;       // the other collider
  RigidBody* rigidbody = nullptr;     // the other collider's body; null when it is static
  SceneObject* gameObject = nullptr;  // the other collider's object
  // The other's velocity at the contact minus this one's, m/s, world, from before the step
  // (the speed of the impact).
  Vector3 relativeVelocity{0, 0, 0};
  std::vector<ContactPoint> contacts;  // empty on exit

  int contactCount() const { return static_cast<int>(contacts.size()); }
  const ContactPoint& GetContact(int i) const { return contacts[static_cast<size_t>(i)]; }
  Transform* transform() const;
};

}  // namespace engine
