// Spins an object (or `rotateChild`) about its own axes at a constant rate: every frame by the
// Euler angles rotateDir × rotateSpeed × frame time, in degrees.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/math/Math.h"

class Rotator : public engine::Behaviour {
 public:
  engine::Vector3 rotateDir{0, 0, 0};  // axis weights
  float rotateSpeed = 0;                // degrees per second along rotateDir
  engine::Ref<engine::SceneObject> rotateChild;

 protected:
  void Update() override;
};
