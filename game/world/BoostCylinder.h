// A launcher: any rigid body entering its volume is flung along the cylinder's backward axis
// by a velocity change of `addForce` (m/s); a falling body is first given an upward speed of
// 1 m/s so it leaves the cylinder climbing.
#pragma once

#include "engine/core/Behaviour.h"

class BoostCylinder : public engine::Behaviour {
 public:
  bool removeGravity = true;
  float addForce = 15;  // m/s

  void OnTriggerEnter(engine::Collider* other) override;
};
