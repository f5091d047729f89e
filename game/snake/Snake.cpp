/*
 * Builds a skinned chain fragment by fragment, with AddNewFragment running the whole sequence. It
 * places the new fragment, hinges it to the one ahead, appends it to snakeFragments, sorts its
 * vertices into bands, moves the tail and finally binds the bands to bones. The later steps find
 * the new fragment and the one ahead by their places at the end of snakeFragments, so the append
 * must come before them. Bone slots have a fixed meaning throughout: 0 is the fragment's own bone,
 * 1 what is ahead, 2 what is behind.
 */
#include "game/snake/Snake.h"

#include <cstdio>
#include <limits>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/data/AssetDatabase.h"
#include "engine/data/ObjectTemplate.h"
#include "engine/data/TypeRegistry.h"
#include "engine/input/Input.h"
#include "engine/physics/HingeJoint.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "game/snake/SnakeFragment.h"

using engine::Vector3;

namespace {
// One mesh depth behind `t` along its own −z (its position, rotation and local scale).
Vector3 Behind(const engine::Transform& t, float depth) {
  // The offset is scaled before it is rotated: a depth of 2 with a z scale of 1.5, unrotated at
  // the origin, gives (0, 0, -3).
  return t.position() + t.rotation() * (t.localScale() * Vector3(0, 0, -depth));
}
float MeshDepth(const SnakeFragment& f) {
  const engine::SkinnedMeshRenderer* r = f.skinnedMesh.Get();
  // Without a mesh the depth is 0, so whatever is placed behind lands on the fragment's own
  // position.
  return r && r->sharedMesh() ? r->sharedMesh()->bounds().size().z : 0.0f;
}
// The bind pose of `bone` for a mesh drawn at `frag`: bone space from the fragment's space.
engine::Matrix4 BindPose(const engine::SceneObject* bone, const engine::SceneObject* frag) {
  // A missing bone still gets an entry, which keeps the bind poses in step with the bone list.
  if (!bone || !frag) return engine::Matrix4(0.0f);
  // The poses are read as they stand now, so both objects must already be where the mesh is to
  // look undeformed.
  return bone->transform().worldToLocalMatrix() * frag->transform().localToWorldMatrix();
}
}  // namespace

void Snake::Awake() {
  meshRenderer = GetComponent<engine::MeshRenderer>();
  body = GetComponent<engine::RigidBody>();
}

void Snake::Start() { AddNewFragment(); }

void Snake::Update() {
  if (engine::Input::GetKeyDown("c")) AddNewFragment();
}

void Snake::AddNewFragment() {
  if (!snakeFragment) {
    engine::Log::Error("Snake on '" + gameObject()->name() + "' has no fragment template", this);
    return;
  }
  engine::SceneObject* o = engine::Instantiate(snakeFragment, transform()->position(), engine::Quaternion(1, 0, 0, 0));
  SnakeFragment* fragment = o ? o->GetComponent<SnakeFragment>() : nullptr;
  if (!fragment) {
    engine::Log::Error("Snake: the fragment template carries no SnakeFragment", this);
    // The object was already created, so it is removed here rather than left in the scene outside
    // the chain.
    if (o) engine::DestroyImmediate(o);
    return;
  }
  o->SetName("Snake fragment - " + std::to_string(snakeFragments.size()));
  fragment->InitFragment();

  // The first fragment hangs on this object's own body; later ones hang on the fragment ahead.
  engine::RigidBody* hangOn = body.Get();
  if (!snakeFragments.empty()) {
    // The new fragment is not in the list yet, so back() is still the one it will follow.
    lastFrag = snakeFragments.back();
    const engine::Transform& last = lastFrag->gameObject()->transform();
    o->transform().SetLocalRotation(last.localRotation());
    o->transform().SetPosition(Behind(last, MeshDepth(*lastFrag)));
    hangOn = lastFrag->body.Get();
  } else {
    const float depth = meshRenderer ? meshRenderer->bounds().size().z : 0.0f;
    o->transform().SetPositionAndRotation(transform()->position() + Vector3(0, 0, -depth), transform()->rotation());
  }
  auto* joint = o->AddComponent<engine::HingeJoint>();
  SetupJoint(joint);
  fragment->joint = joint;
  // The hinge sits on the fragment behind and points forward; in SnakeBuilder it sits on the
  // segment ahead and points back.
  joint->SetConnectedBody(hangOn);

  // BindTale takes back() as the new fragment, while RebindPreLastFragment and SetupBones take
  // size() - 2 as the one ahead, so the append has to precede all three.
  snakeFragments.push_back(fragment);
  lastFrag = fragment;
  CheckFragmentVertices(fragment);
  // The tail moves before SetupBones runs, because the bind poses are computed from where the
  // bones stand at that moment.
  BindTale();
  SetupBones(fragment);
}

// Used for each new fragment's hinge and, through BindTale, again for the tail's each time the
// chain grows. The spring's target position is read first and put back unchanged.
void Snake::SetupJoint(engine::HingeJoint* springJoint) const {
  if (!springJoint) return;
  const float target = springJoint->spring().targetPosition;
  // The chain bends sideways, about each fragment's up axis, as the playable snake does.
  springJoint->SetAxis(Vector3(0, 1, 0));
  engine::JointLimits limits = springJoint->limits();
  limits.min = -10;
  limits.max = 10;
  springJoint->SetSpring({spring, damper, target});
  springJoint->SetLimits(limits);
  springJoint->SetUseSpring(true);
  // The limits of ±10 are switched on here, whereas S_Fragment::SetupJoint leaves that switch as
  // it finds it.
  springJoint->SetUseLimits(true);
  springJoint->SetBreakForce(std::numeric_limits<float>::infinity());
  springJoint->SetBreakTorque(std::numeric_limits<float>::infinity());
}

void Snake::CheckFragmentVertices(SnakeFragment* createdFrag) {
  const std::vector<Vector3>& vertices = createdFrag->allVertices;
  if (vertices.empty()) return;
  // Measures the z extent first, since the bands are cut relative to it. For z from -1 to 1,
  // vertices up to -0.9 are back, those from 0.9 are front and the rest are middle.
  float zmin = vertices[0].z, zmax = vertices[0].z;
  for (const Vector3& v : vertices) {
    zmin = std::min(zmin, v.z);
    zmax = std::max(zmax, v.z);
  }
  for (const Vector3& v : vertices) {
    // Back is tested first, so in a mesh no deeper than 0.1 every vertex lands there. The lists
    // are appended to, not cleared, so a second run on the same fragment would double them.
    if (v.z <= zmin + 0.1f) createdFrag->backVertices.push_back(v);
    else if (v.z >= zmax - 0.1f) createdFrag->frontVertices.push_back(v);
    else createdFrag->middleVertices.push_back(v);
  }
}

void Snake::BindTale() {
  SnakeFragment* last = snakeFragments.empty() ? nullptr : snakeFragments.back().Get();
  engine::SceneObject* tail = tailObj.Get();
  if (!last || !tail) return;
  const engine::Transform& l = last->gameObject()->transform();
  tail->transform().SetLocalRotation(l.localRotation());
  tail->transform().SetPosition(Behind(l, MeshDepth(*last)));
  // The tail may have no hinge; it is still moved, and the fragment before the last is still
  // rebound.
  if (auto* joint = tail->GetComponent<engine::HingeJoint>()) {
    SetupJoint(joint);
    joint->SetConnectedBody(last->body.Get());
  }
  RebindPreLastFragment();
}

void Snake::RebindPreLastFragment() {
  // A single fragment has nothing ahead of it to rebind.
  if (snakeFragments.size() < 2) return;
  SnakeFragment* previous = snakeFragments[snakeFragments.size() - 2].Get();
  SnakeFragment* newest = snakeFragments.back().Get();
  engine::SkinnedMeshRenderer* r = previous ? previous->skinnedMesh.Get() : nullptr;
  if (!r || !r->sharedMesh() || r->bones.size() < 3 || !newest) return;
  // Its back band now joins the fragment behind it instead of the tail.
  r->bones[2] = newest->bone;
  auto& bindposes = r->sharedMesh()->bindposes;
  // The pose has to change together with the bone: the new bone with the tail's old pose would
  // throw the back band out of place.
  if (bindposes.size() >= 3) bindposes[2] = BindPose(newest->bone.Get(), previous->gameObject());
  // SetupBones appends own, ahead and tail in that order, so the last entry is the one for the
  // bone behind.
  if (previous->myBones.size() >= 3) previous->myBones[previous->myBones.size() - 1] = newest->bone;
}

void Snake::SetupBones(SnakeFragment* frag) {
  engine::SkinnedMeshRenderer* r = frag->skinnedMesh.Get();
  if (!r || !r->sharedMesh()) return;
  engine::Mesh& mesh = *r->sharedMesh();
  const size_t n = mesh.boneWeights.size();
  if (n == 0) return;
  char line[160];
  std::snprintf(line, sizeof line, "Всего костей для вертексов %zu для %s", n, frag->gameObject()->name().c_str());
  engine::Log::Info(line, frag);

  // Starts from fresh weights and compares each vertex with the three bands, so the work grows
  // with the square of the vertex count. FindSideVertex indexes allVertices with i, so that list
  // needs at least n entries.
  std::vector<engine::BoneWeight> weights(n);
  for (size_t i = 0; i < n; ++i) {
    FindSideVertex(frag, static_cast<int>(i), frag->frontVertices, weights, EVertexSide::Front);
    FindSideVertex(frag, static_cast<int>(i), frag->middleVertices, weights, EVertexSide::Mid);
    FindSideVertex(frag, static_cast<int>(i), frag->backVertices, weights, EVertexSide::Back);
  }
  mesh.boneWeights = weights;

  // Middle band: the fragment's own bone. Front: what is ahead (the chain's head bone for the
  // first fragment, else the fragment ahead's bone). Back: the tail bone, until a fragment is
  // added behind (RebindPreLastFragment).
  engine::Ref<engine::SceneObject> ahead = headBone;
  // The new fragment is already in the list, so a size of 1 means it is the first and its front
  // follows headBone.
  if (snakeFragments.size() <= 1) {
    engine::Log::Info("Last frag not exist", this);
  } else {
    ahead = snakeFragments[snakeFragments.size() - 2]->bone;
  }
  // This order is what the indices set in FindSideVertex refer to, and slot 2 is the one
  // RebindPreLastFragment replaces later.
  std::vector<engine::Ref<engine::SceneObject>> bones = {frag->bone, ahead, tailBone};
  mesh.bindposes.clear();
  for (const auto& b : bones) mesh.bindposes.push_back(BindPose(b.Get(), frag->gameObject()));
  r->bones = bones;
  frag->myBones.insert(frag->myBones.end(), bones.begin(), bones.end());
  mesh.RecalculateBounds();
}

// Matches by position, not by index, since the bands hold copies of the points. Vertices sharing a
// position, as along a seam, therefore get the same bone and do not pull apart.
void Snake::FindSideVertex(SnakeFragment* frag, int index, const std::vector<Vector3>& list,
                           std::vector<engine::BoneWeight>& allBonesWeights, EVertexSide side) const {
  const Vector3& v = frag->allVertices[static_cast<size_t>(index)];
  for (const Vector3& p : list) {
    const Vector3 d = p - v;
    // The distance is squared, so 1e-10 accepts points closer than 0.00001.
    if (glm::dot(d, d) < 1e-10f) {
      engine::BoneWeight& w = allBonesWeights[static_cast<size_t>(index)];
      // Front gives bone 1, Mid bone 0 and Back bone 2, which differs from the values of
      // EVertexSide itself.
      w.boneIndex[0] = side == EVertexSide::Front ? 1 : side == EVertexSide::Mid ? 0 : 2;
      w.weight[0] = 1;
    }
  }
}

// The body and mesh renderer are not registered because Awake fetches them from the object.
SERPENT_REGISTER(Snake) {
  type.Field("snakeFragment", &Snake::snakeFragment);
  type.Field("tailObj", &Snake::tailObj);
  type.Field("headBone", &Snake::headBone);
  type.Field("tailBone", &Snake::tailBone);
  type.Field("spring", &Snake::spring);
  type.Field("damper", &Snake::damper);
  type.Field("showGizmo", &Snake::showGizmo);
  type.Method("AddNewFragment", &Snake::AddNewFragment);
}
