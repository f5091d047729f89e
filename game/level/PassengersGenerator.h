// Seats on a vehicle: a fixed number laid out on this object in two columns, front row first,
// each passenger seated into the first free one and parented to the vehicle. Nothing in the game
// calls it; the level data may.
#pragma once

#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/math/Math.h"

namespace engine {
class SceneObject;
}

class PassengersGenerator : public engine::Behaviour {
 public:
  // x: between the two columns, y: between rows, z: the first row along forward (local, m).
  engine::Vector3 width_step_offset{0, 0, 0};
  float y = 0;  // seat height, local m
  int maxPassengers = 8;
  int initPassengers = 4;  // carried; not read
  int passengersLeft = 0;  // seats taken after the last seating
  std::vector<engine::Ref<engine::SceneObject>> passengers;  // one slot a seat; unset = free

  // False when `pass` has a seat already or none is free; otherwise the first free seat's index.
  bool IsCanAddPassenger(engine::SceneObject* pass, int& index);
  void AddPassenger(engine::SceneObject* pas);
  // World position of seat `index`: even seats on the −x side, odd ones on +x; 0 and 1 in front.
  engine::Vector3 GetPointPosition(int index) const;
};
