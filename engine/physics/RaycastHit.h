// One hit of a ray cast. Pointers are valid for the call that returned them.
#pragma once

#include "engine/math/Math.h"

namespace engine {

class Collider;
class RigidBody;

struct RaycastHit {
  Vector3 point{0, 0, 0};   // world, metres
  Vector3 normal{0, 1, 0};  // world, unit, facing the ray
  float distance = 0;       // metres from the ray origin
  Collider* collider = nullptr;
  RigidBody* rigidbody = nullptr;  // null for static colliders
  // Mesh colliders (triangle meshes): the triangle hit, its barycentric coordinate and the
  // first texture-coordinate channel interpolated there. triangleIndex is -1 otherwise.
  int triangleIndex = -1;
  Vector3 barycentricCoordinate{0, 0, 0};
  Vector2 textureCoord{0, 0};
};

}  // namespace engine
