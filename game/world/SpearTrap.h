// Spears that kill the snake when its head touches them.
#pragma once

#include "engine/core/Behaviour.h"

class SpearTrap : public engine::Behaviour {
 public:
  void OnCollisionEnter(const engine::Collision& collision) override;
};
