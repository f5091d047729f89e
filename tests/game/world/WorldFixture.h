// Shared set-up of the world-object tests: the running game's data (project layers, the shipped
// snake and sound sets) with one physics step per frame, and builders for destructible props,
// free bodies, a floor and the shipped snake.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Runtime.h"
#include "engine/data/AssetDatabase.h"
#include "engine/data/ObjectTemplate.h"
#include "engine/fracture/MeshFracture.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/PrimitiveMeshes.h"
#include "game/snake/S_Fragment.h"
#include "game/snake/SnakeBuilder.h"
#include "game/snake/SnakeController.h"
#include "game/core/EventsController.h"
#include "game/world/Destructionobject.h"
#include "tests/support/GameFixture.h"

namespace worldtest {

using engine::Quaternion;
using engine::RigidBody;
using engine::SceneObject;
using engine::Vector3;

// Runs a callback in every FixedUpdate, before the world steps.
class FixedDriver : public engine::Behaviour {
 public:
  std::function<void()> step;
  void FixedUpdate() override {
    if (step) step();
  }
};

// The praise words listen to kills in the game, and a kill is only raised with a listener: a
// stand-in listener for as long as it lives.
class KillListener {
 public:
  KillListener() { EventsController::OnEnemyKilled.Add(&Heard); }
  ~KillListener() { EventsController::OnEnemyKilled.Remove(&Heard); }
  KillListener(const KillListener&) = delete;
  KillListener& operator=(const KillListener&) = delete;

 private:
  static void Heard() {}
};

class WorldFixture : public testsupport::GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    fps = 50;  // one physics step per frame
    runtime().Module<engine::PhysicsWorld>();
  }
  void TearDown() override {
    engine::Physics::SetGravity(Vector3(0, -9.81f, 0));
    GameFixture::TearDown();
  }

  // A box prop of `size` at `position`, cut into `cells` fragments at start; `tune` sets its
  // fields before it starts.
  Destructionobject* Prop(const std::string& name, const Vector3& position, const Vector3& size, int cells,
                          const std::function<void(Destructionobject&)>& tune = {}) {
    SceneObject* o = runtime().CreateObject(name);
    o->transform().SetPosition(position);
    o->AddComponent<engine::MeshFilter>()->SetSharedMesh(engine::PrimitiveMeshes::Box(size));
    o->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(std::make_shared<engine::Material>());
    o->AddComponent<engine::BoxCollider>()->SetSize(size);
    auto* fracture = o->AddComponent<engine::MeshFracture>();
    fracture->voronoiSettings.cellCount = cells;
    fracture->seed = 1;
    auto* prop = o->AddComponent<Destructionobject>();
    if (tune) tune(*prop);
    return prop;
  }

  // A ball floating free (no gravity, no drag) at `velocity`.
  RigidBody* Ball(const std::string& name, const Vector3& position, const Vector3& velocity, float radius = 0.25f) {
    SceneObject* o = runtime().CreateObject(name);
    o->transform().SetPosition(position);
    o->AddComponent<engine::SphereCollider>()->SetRadius(radius);
    auto* body = o->AddComponent<RigidBody>();
    body->SetUseGravity(false);
    body->SetDrag(0);
    body->SetAngularDrag(0);
    body->SetVelocity(velocity);
    return body;
  }

  SceneObject* Floor() {
    SceneObject* o = runtime().CreateObject("Floor");
    o->transform().SetPosition({0, -0.5f, 0});
    o->AddComponent<engine::BoxCollider>()->SetSize({40, 1, 40});
    return o;
  }

  // An instance of a shipped template (path under assets/) at `position`, unturned.
  SceneObject* Shipped(const std::string& path, const Vector3& position) {
    auto tpl = db_->Load<engine::ObjectTemplate>(path);
    EXPECT_TRUE(tpl) << path << ": " << db_->ErrorFor(path);
    return tpl ? engine::Instantiate(tpl, position, Quaternion(1, 0, 0, 0)) : nullptr;
  }

  // The shipped snake, its head at `position` facing +z, its body behind along −z.
  SnakeController* Snake(const Vector3& position = Vector3(0, 0.3f, 0)) {
    auto tpl = db_->Load<engine::ObjectTemplate>("snake/Snake.template.json");
    EXPECT_TRUE(tpl) << "the shipped snake template did not load";
    if (!tpl) return nullptr;
    SceneObject* head = engine::Instantiate(tpl, position, Quaternion(1, 0, 0, 0));
    return head ? head->GetComponent<SnakeController>() : nullptr;
  }
  int Segments() const { return SnakeBuilder::get ? static_cast<int>(SnakeBuilder::get->snakeFragments.size()) : 0; }

  // Frames until `done` or `limit` frames; true when it came.
  bool StepUntil(const std::function<bool()>& done, int limit = 200) {
    for (int i = 0; i < limit; ++i) {
      if (done()) return true;
      StepFrame();
    }
    return done();
  }

  int CountLogged(const std::string& text) const {
    int n = 0;
    for (auto& l : logLines)
      if (l.text == text) ++n;
    return n;
  }
  bool LoggedContaining(const std::string& part) const {
    for (auto& l : logLines)
      if (l.text.find(part) != std::string::npos) return true;
    return false;
  }
};

}  // namespace worldtest
