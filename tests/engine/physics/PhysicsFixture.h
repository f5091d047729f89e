// Shared set-up for the physics tests: a fresh runtime stepping exactly one 0.02 s physics step
// per frame, and helpers that build the usual bodies.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Runtime.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SphereCollider.h"
#include "tests/support/EngineFixture.h"

namespace physicstest {

using namespace engine;

// Counts and keeps what the physics callbacks deliver to its object.
class ContactLog : public Behaviour {
 public:
  int enters = 0, stays = 0, exits = 0;
  int triggerEnters = 0, triggerStays = 0, triggerExits = 0;
  Collision lastEnter, lastStay;
  std::vector<Collider*> triggerOthers;
  std::function<void(const Collision&)> onEnter;
  std::function<void(Collider*)> onTriggerEnter;

  void OnCollisionEnter(const Collision& c) override {
    ++enters;
    lastEnter = c;
    if (onEnter) onEnter(c);
  }
  void OnCollisionStay(const Collision& c) override {
    ++stays;
    lastStay = c;
  }
  void OnCollisionExit(const Collision&) override { ++exits; }
  void OnTriggerEnter(Collider* other) override {
    ++triggerEnters;
    triggerOthers.push_back(other);
    if (onTriggerEnter) onTriggerEnter(other);
  }
  void OnTriggerStay(Collider*) override { ++triggerStays; }
  void OnTriggerExit(Collider*) override { ++triggerExits; }
};

// Runs a callback in every FixedUpdate (before the world steps).
class FixedDriver : public Behaviour {
 public:
  std::function<void()> step;
  void FixedUpdate() override {
    if (step) step();
  }
};

class PhysicsFixture : public testsupport::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    fps = 50;  // one physics step per frame
    world = &runtime().Module<PhysicsWorld>();
  }

  SceneObject* StaticBox(const std::string& name, const Vector3& pos, const Vector3& size) {
    SceneObject* o = runtime().CreateObject(name);
    o->transform().SetPosition(pos);
    o->AddComponent<BoxCollider>()->SetSize(size);
    return o;
  }
  RigidBody* BoxBody(const std::string& name, const Vector3& pos, const Vector3& size = Vector3(1), float mass = 1) {
    SceneObject* o = runtime().CreateObject(name);
    o->transform().SetPosition(pos);
    o->AddComponent<BoxCollider>()->SetSize(size);
    auto* rb = o->AddComponent<RigidBody>();
    rb->SetMass(mass);
    return rb;
  }
  RigidBody* SphereBody(const std::string& name, const Vector3& pos, float radius = 0.5f, float mass = 1) {
    SceneObject* o = runtime().CreateObject(name);
    o->transform().SetPosition(pos);
    o->AddComponent<SphereCollider>()->SetRadius(radius);
    auto* rb = o->AddComponent<RigidBody>();
    rb->SetMass(mass);
    return rb;
  }
  // A body floating free: no gravity, no drag.
  RigidBody* FreeBody(const Vector3& pos, float mass) {
    RigidBody* rb = BoxBody("free", pos, Vector3(1), mass);
    rb->SetUseGravity(false);
    rb->SetDrag(0);
    rb->SetAngularDrag(0);
    return rb;
  }

  PhysicsWorld* world = nullptr;
  static constexpr float kDt = 0.02f;
};

}  // namespace physicstest
