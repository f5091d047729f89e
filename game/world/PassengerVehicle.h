// A vehicle carrying passengers across the track: a cart whose bed is a prop that only a fat
// snake breaks (a Destructionobject with an Obstacle, so a thin snake is knocked back as by a
// wall). At start the PassengersGenerator seats `passengersCount` passengers, made from
// `passengerTemplates` in turn. When the bed breaks, by a strike, a hit or an explosion, every
// passenger still aboard leaves the vehicle and falls as a ragdoll, thrown along the strike, up
// and out to its side, and the loose parts (wheels, rails) fly off and are gone a few seconds
// later. The behaviour sits on the bed's object, beside its prop, so it sees the bed's contacts.
//
// Velocities are world space, m/s.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/math/Math.h"

namespace engine {
class ObjectTemplate;
class SceneObject;
struct Collision;
}  // namespace engine

class Destructionobject;
class PassengersGenerator;
class RagdollCharacter;

class PassengerVehicle : public engine::Behaviour {
 public:
  engine::Ref<PassengersGenerator> passengersGenerator;
  engine::Ref<Destructionobject> destructionobject;  // the bed; on this object when unset
  std::vector<std::shared_ptr<engine::ObjectTemplate>> passengerTemplates;
  int passengersCount = 6;
  float strikeShare = 0.6f;  // of the striker's velocity the passengers are thrown along
  float ejectSpeed = 5;      // upwards
  float spreadSpeed = 0.8f;  // outwards, away from the vehicle's centre line: they land on the road
  float tumbleSpeed = 4;     // per metre above the hips, towards where it is thrown: a topple
  std::vector<engine::Ref<engine::SceneObject>> looseParts;
  float loosePartsMass = 8;      // kg
  float loosePartsLifetime = 4;  // s after the smash
  bool isSmashed = false;

  // Throws every passenger still aboard off as a ragdoll and the loose parts after them.
  // `strike`: the striker's velocity (zero for a hit or a blast).
  void Smash(const engine::Vector3& strike);
  // The passengers seated at start that are still alive, in seat order.
  std::vector<RagdollCharacter*> Passengers() const;

 protected:
  void Awake() override;
  void Start() override;
  void FixedUpdate() override;
  void OnCollisionEnter(const engine::Collision& collision) override;

 private:
  // The bed has started to break (its break routine runs, or it is finished).
  bool BedBroken() const;
  void Tumble(RagdollCharacter* passenger, const engine::Vector3& towards) const;

  std::vector<engine::Ref<RagdollCharacter>> aboard_;
  engine::Vector3 lastStrike_{0, 0, 0};
};
