/*
 * Sets up a fragment from its own object and children in one call, and registers three of its
 * references by name.
 */
#include "game/snake/SnakeFragment.h"

#include "engine/core/SceneObject.h"
#include "engine/data/TypeRegistry.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Mesh.h"
#include "engine/render/SkinnedMeshRenderer.h"

void SnakeFragment::InitFragment() {
  skinnedMesh = gameObject()->GetComponentInChildren<engine::SkinnedMeshRenderer>(true);
  body = GetComponent<engine::RigidBody>();
  // Emptied before the early return, so a fragment without a renderer or mesh keeps no vertices
  // from an earlier call.
  allVertices.clear();
  engine::SkinnedMeshRenderer* r = skinnedMesh.Get();
  if (!r || !r->sharedMesh()) return;
  r->SetSharedMesh(r->sharedMesh()->Clone());
  allVertices = r->sharedMesh()->vertices;
}

SERPENT_REGISTER(SnakeFragment) {
  type.Field("bone", &SnakeFragment::bone);
  type.Field("skinnedMesh", &SnakeFragment::skinnedMesh);
  type.Field("body", &SnakeFragment::body);
}
