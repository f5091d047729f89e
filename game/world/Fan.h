// A fan blowing along its forward axis: while the snake is thin, its head is pushed by
// `fanForce` (newtons) every physics step it stays in the fan's volume. The fan starts blowing
// once any segment has entered the volume; the list of entered segments only grows.
#pragma once

#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

class S_Fragment;

class Fan : public engine::Behaviour {
 public:
  std::vector<engine::Ref<S_Fragment>> s_Fragments;
  float fanForce = 0;  // N

  void OnTriggerEnter(engine::Collider* other) override;
  void OnTriggerStay(engine::Collider* other) override;
};
