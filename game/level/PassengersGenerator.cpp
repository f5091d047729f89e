/*
 * Seating runs through AddPassenger, which gets a slot from IsCanAddPassenger, stores the object
 * there and poses it by GetPointPosition before parenting it. The passengers list is the shared
 * state: a slot's index fixes its place on the vehicle, so erasing an entry would shift later ones
 * off their seats.
 */
#include "game/level/PassengersGenerator.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/data/TypeRegistry.h"

bool PassengersGenerator::IsCanAddPassenger(engine::SceneObject* pass, int& index) {
  index = 0;
  for (const auto& p : passengers)
    if (p.Get() == pass) return false;
  // Sized only while empty: a list filled from level data keeps its length, whatever maxPassengers
  // says.
  if (passengers.empty()) passengers.resize(static_cast<size_t>(std::max(0, maxPassengers)));
  for (size_t i = 0; i < passengers.size(); ++i) {
    if (!passengers[i]) {
      index = static_cast<int>(i);
      return true;
    }
  }
  // Full: index is one past the end here, so callers must check the result first.
  index = static_cast<int>(passengers.size());
  return false;
}

void PassengersGenerator::AddPassenger(engine::SceneObject* pas) {
  int index = 0;
  if (!pas || !IsCanAddPassenger(pas, index)) {
    engine::Log::Info(gameObject()->name() + " Cant add passenger to boat", this);
    return;
  }
  engine::Log::Info("Passenger added to index: " + std::to_string(index), this);
  passengers[static_cast<size_t>(index)] = pas;
  engine::Transform* seat = &pas->transform();
  seat->SetPositionAndRotation(GetPointPosition(index), engine::math::LookRotation(transform()->forward()));
  seat->SetParent(transform());
  // Recounted, not incremented, so slots emptied elsewhere drop out at the next seating.
  passengersLeft = static_cast<int>(std::count_if(passengers.begin(), passengers.end(),
                                                  [](const auto& p) { return static_cast<bool>(p); }));
}

engine::Vector3 PassengersGenerator::GetPointPosition(int index) const {
  const int column = std::clamp(index % 2, 0, 1);
  const int row = index / 2;
  // With offsets (1, 2, 3), seat 5 is column 1, row 2: x = 0.5, z = 3 + 2 * 2 = 7.
  engine::Vector3 local(width_step_offset.x * (static_cast<float>(column) - 0.5f), y,
                        width_step_offset.z + width_step_offset.y * static_cast<float>(row));
  return transform()->TransformPoint(local);
}

SERPENT_REGISTER(PassengersGenerator) {
  type.Field("width_step_offset", &PassengersGenerator::width_step_offset);
  type.Field("y", &PassengersGenerator::y);
  type.Field("maxPassengers", &PassengersGenerator::maxPassengers);
  type.Field("initPassengers", &PassengersGenerator::initPassengers);
  type.Field("passengersLeft", &PassengersGenerator::passengersLeft);
  type.Field("passengers", &PassengersGenerator::passengers);
}
