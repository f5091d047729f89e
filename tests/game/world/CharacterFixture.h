// The shipped character on the world fixture: instantiate a variant, reach its joints manager,
// parts and hit zones.
#pragma once

#include <string>
#include <vector>

#include "engine/animation/Animator.h"
#include "engine/physics/Collider.h"
#include "game/world/HitPoint.h"
#include "game/world/JointsManager.h"
#include "game/world/RagdollCharacter.h"
#include "tests/game/world/WorldFixture.h"

namespace worldtest {

// Loads a character template through the world fixture's database, instantiates it and returns its
// JointsManager, from whose RBJoints the static helpers fetch the ragdoll's bodies.
class CharacterFixture : public WorldFixture {
 protected:
  // A failed load records a non-fatal failure and returns null; a missing JointsManager returns
  // null without one, so callers should check.
  JointsManager* Character(const Vector3& at = Vector3(0), const std::string& variant = "CharacterRed") {
    auto tpl = db_->Load<engine::ObjectTemplate>("characters/" + variant + ".template.json");
    EXPECT_TRUE(tpl) << db_->ErrorFor("characters/" + variant + ".template.json");
    if (!tpl) return nullptr;
    SceneObject* o = engine::Instantiate(tpl, at, Quaternion(1, 0, 0, 0));
    return o ? o->GetComponent<JointsManager>() : nullptr;
  }
  // Keeps the order of RBJoints and does not filter out empty references, which Part skips.
  static std::vector<RigidBody*> Parts(JointsManager* j) {
    std::vector<RigidBody*> out;
    for (auto& p : j->RBJoints) out.push_back(p.Get());
    return out;
  }
  // With duplicate names the first match wins.
  static RigidBody* Part(JointsManager* j, const std::string& name) {
    for (auto& p : j->RBJoints)
      if (p && p->name() == name) return p.Get();
    return nullptr;
  }
};

}  // namespace worldtest
