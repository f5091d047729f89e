// A behaviour is a component the frame drives. Order of callbacks within a frame (see
// Runtime.h for the whole frame): Start once before the first physics step or Update the
// behaviour takes part in; FixedUpdate every physics step; contacts and triggers after each
// step; Update; LateUpdate. Only enabled behaviours on active objects get frame callbacks.
// Behaviours run in creation order within each step.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"

namespace engine {

class Collider;
struct Collision;

class Behaviour : public Component {
 public:
  Behaviour();
  ~Behaviour() override;

  bool started() const { return started_; }
  Behaviour* AsBehaviour() final { return this; }

  // Starts a routine owned by this behaviour; its first step runs before this returns.
  // Returns an empty handle if the behaviour is not active (the routine does not run).
  RoutineHandle StartRoutine(Routine routine);
  void StopRoutine(RoutineHandle& handle);
  void StopAllRoutines();

  // Physics callbacks: the collision's normals point from the other collider towards this one.
  virtual void OnCollisionEnter(const Collision&) {}
  virtual void OnCollisionStay(const Collision&) {}
  virtual void OnCollisionExit(const Collision&) {}
  virtual void OnTriggerEnter(Collider*) {}
  virtual void OnTriggerStay(Collider*) {}
  virtual void OnTriggerExit(Collider*) {}
  virtual void OnParticleCollision(SceneObject*) {}

 protected:
  virtual void Start() {}
  virtual void Update() {}
  virtual void FixedUpdate() {}
  virtual void LateUpdate() {}

 private:
  friend class Runtime;
  bool started_ = false;
};

}  // namespace engine
