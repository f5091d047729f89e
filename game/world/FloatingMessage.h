// A short-lived message in the world (the headshot mark): it rises and is gone after its
// lifetime, so repeated hits never pile objects up.
#pragma once

#include "engine/core/Behaviour.h"

class FloatingMessage : public engine::Behaviour {
 public:
  float lifetime = 1.2f;   // s of game time
  float riseSpeed = 0.8f;  // m/s, world up
  float age = 0;

 protected:
  void Update() override;
};
