/*
 * Assembles the playable snake and keeps it jointed and skinned as segments come and go.
 * snakeFragments runs from the head to the tail, and neighbours in that list become neighbours in
 * hinges and bones. Adding and removing both save the poses, lay the chain out straight, reconnect
 * the hinges, reskin the dirty segments and load the poses back. The straight layout matters
 * because SkinFragment derives its bind poses from where the segments stand. The frag* vectors
 * hold the saved state between those steps and are matched to the segments by index.
 */
#include "game/snake/SnakeBuilder.h"

#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Tween.h"
#include "engine/data/AssetDatabase.h"
#include "engine/data/ObjectTemplate.h"
#include "engine/data/TypeRegistry.h"
#include "engine/input/Input.h"
#include "engine/physics/HingeJoint.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "game/core/CoreController.h"
#include "game/core/EventsController.h"
#include "game/snake/S_Fragment.h"

using engine::Quaternion;
using engine::Vector3;

engine::Ref<SnakeBuilder> SnakeBuilder::get;

namespace {
const Quaternion kIdentity(1, 0, 0, 0);

// A segment made from a template, or null (error logged) when the template is missing or its
// root has no S_Fragment.
S_Fragment* MakeSegment(const std::shared_ptr<engine::ObjectTemplate>& tpl, const char* what, const Vector3& position,
                        const Quaternion& rotation, const engine::Object* context) {
  if (!tpl) {
    engine::Log::Error(std::string("SnakeBuilder: no ") + what + " template", context);
    return nullptr;
  }
  engine::SceneObject* obj = engine::Instantiate(tpl, position, rotation);
  if (!obj) return nullptr;
  S_Fragment* f = obj->GetComponent<S_Fragment>();
  if (!f) {
    engine::Log::Error(std::string("SnakeBuilder: the ") + what + " template '" + tpl->assetPath() +
                           "' has no S_Fragment on its root",
                       context);
    // The object is removed, and the null f returned below tells the caller that nothing was made.
    engine::Destroy(obj);
  }
  return f;
}
}  // namespace

void SnakeBuilder::Awake() {
  get = this;
  InitSnake();
  // InitSnake leaves the list short when the head or the tail is lacking, and then there is
  // nowhere to insert a body.
  if (snakeFragments.size() < 2) return;
  // One body segment is added apart from the count, so a startSegmentsCount of 3 gives four of
  // them, six segments with head and tail.
  AddBodySegment();
  for (int i = 0; i < startSegmentsCount; ++i) AddBodySegment();
}

void SnakeBuilder::Update() {
  using engine::Input;
  using engine::KeyCode;
  if (Input::GetKeyDown(KeyCode::A)) AddBodySegment();
  if (Input::GetKeyDown(KeyCode::Z)) StartRoutine(IERemoveBodySegment());
  if (Input::GetKeyDown(KeyCode::B)) SetBindPose();
}

void SnakeBuilder::InitSnake() {
  S_Fragment* head = m_headFragment.Get();
  if (!head) {
    engine::Log::Error("SnakeBuilder: m_headFragment is not set; the snake has no body", this);
    return;
  }
  engine::Transform* t = transform();
  Vector3 p = t->position();
  Vector3 f = t->forward();
  // Calling Mesh() also makes the head's own mesh copy and takes its material.
  Vector3 s = head->Mesh()->bounds().size();
  S_Fragment* tail = MakeSegment(tailFragmentTemplate, "tail", p - f * (s.z * 2), t->rotation(), this);
  if (!tail) return;
  tailFragment = tail;
  tail->snake = this;
  snakeFragments.clear();
  // Head first and tail last is the order the rest of the class builds on: insertion goes before
  // the last entry and skinning takes the entry before as the one ahead.
  snakeFragments.push_back(head);
  snakeFragments.push_back(tail);
}

bool SnakeBuilder::Contains(const S_Fragment* segment) const {
  for (const auto& f : snakeFragments)
    if (f.Get() == segment) return true;
  return false;
}

// The snapshot has to be taken before the insertion, which extends it, and loaded after the
// reskin, which needs the straight pose. All of it happens within one call, with no wait in
// between.
void SnakeBuilder::AddBodySegment() {
  if (snakeFragments.size() < 2) return;
  SavePositions();
  size_t before = snakeFragments.size();
  AddFragmentInsideSnake();
  if (snakeFragments.size() == before) {  // nothing made: put the snake back as it was
    LoadSnakePosition();
    return;
  }
  // Reskinning in the bent pose would make that bend the undeformed shape, so the chain is
  // straightened first.
  SetBindPose();
  SetupHingedJoints();
  ReskinDirtySegments();
  LoadSnakePosition();
}

void SnakeBuilder::RemoveBodySegment() { StartRoutine(IERemoveBodySegment()); }

// Relies on SavePositions having just run: it reads entry n - 1 of the snapshot, which must have
// one entry for each segment.
void SnakeBuilder::AddFragmentInsideSnake() {
  engine::Log::Info("Add segment indesde");
  size_t n = snakeFragments.size();
  // The segment ahead of the tail, which is the head while there is no body yet.
  S_Fragment* a = snakeFragments[n - 2].Get();
  S_Fragment* tail = snakeFragments[n - 1].Get();
  if (!a || !tail) return;
  engine::SkinnedMeshRenderer* r = a->meshRenderer.Get();
  Vector3 size = r && r->sharedMesh() ? r->sharedMesh()->bounds().size() : Vector3(0);
  engine::Transform* at = a->transform();
  Vector3 q = at->position() - at->forward() * (size.z * 2);
  S_Fragment* frag = MakeSegment(bodyFragment, "body segment", q, at->rotation(), this);
  if (!frag) return;
  frag->snake = this;
  // The number is not lowered on removal, so a name is not used twice by this builder.
  frag->gameObject()->SetName("fragment_" + std::to_string(fragmentID));
  ++fragmentID;
  // These three are the segments whose neighbours change: a gets a new one behind, the tail a new
  // one ahead, and the new segment has no skinning yet.
  a->isDirty = true;
  frag->isDirty = true;
  tail->isDirty = true;
  // The snapshot grows at its end while the list grows before the tail: on restore the new
  // segment takes the tail's pose and the tail moves to q.
  fragPositions.push_back(q);
  // With a list of head and tail the snapshot is H, T and grows to H, T, q. The list becomes head,
  // new, tail, so the new segment loads T and the tail loads q, with the tail's old rotation and
  // velocities used for both.
  fragRotation.push_back(fragRotation[n - 1]);
  fragVelocity.push_back(fragVelocity[n - 1]);
  fragAngularVelocity.push_back(fragAngularVelocity[n - 1]);
  fragScales.push_back(at->localScale());
  // Inserting at n - 1 keeps the tail last.
  snakeFragments.insert(snakeFragments.begin() + static_cast<long>(n - 1), engine::Ref<S_Fragment>(frag));
}

void SnakeBuilder::SavePositions() {
  fragPositions.clear();
  fragRotation.clear();
  fragVelocity.clear();
  fragAngularVelocity.clear();
  fragScales.clear();
  for (auto& ref : snakeFragments) {
    S_Fragment* f = ref.Get();
    engine::Transform* t = f ? f->transform() : nullptr;
    engine::RigidBody* b = f ? f->body.Get() : nullptr;
    // A segment that is gone, or has no body, still gets neutral values, so index i means the same
    // segment in all five lists.
    fragPositions.push_back(t ? t->position() : Vector3(0));
    fragRotation.push_back(t ? t->rotation() : kIdentity);
    fragVelocity.push_back(b ? b->velocity() : Vector3(0));
    fragAngularVelocity.push_back(b ? b->angularVelocity() : Vector3(0));
    fragScales.push_back(t ? t->localScale() : Vector3(1));
  }
}

// Lines the segments up along -z from the origin, unrotated and at scale 1, so that each one's
// mesh bounds touch the next. The cursor holds the point where the next front face goes.
void SnakeBuilder::SetBindPose() {
  Vector3 cursor(0);
  for (auto& ref : snakeFragments) {
    S_Fragment* f = ref.Get();
    if (!f) continue;
    engine::Transform* t = f->transform();
    t->SetRotation(kIdentity);
    t->SetLocalScale(Vector3(1));
    engine::Bounds m = f->Mesh()->bounds();
    float depth = m.size().z;
    Vector3 w = t->TransformPoint(m.center);
    // For a depth of 2 centred on the pivot, d is 1: the first segment goes to z -1 and the cursor
    // to -2, and an equal second one goes to -3. With the centre at z 0.5, d is 1.5, which still
    // puts the front face on the cursor.
    float d = w.z + depth * 0.5f - t->position().z;  // pivot to the front face of the bounds
    t->SetPosition(cursor - d * Vector3(0, 0, 1));
    w = t->TransformPoint(m.center);
    cursor = Vector3(w.x, 0, w.z - depth * 0.5f);
  }
}

void SnakeBuilder::SetupHingedJoints() {
  size_t n = snakeFragments.size();
  for (size_t i = 0; i < n; ++i) {
    S_Fragment* f = snakeFragments[i].Get();
    if (!f) continue;
    // The last segment has nothing behind it, so its hinge, if it has one, gets its settings but
    // no new connection.
    if (i + 1 < n) {
      S_Fragment* behind = snakeFragments[i + 1].Get();
      if (engine::HingeJoint* j = f->hingedJoint.Get(); j && behind) j->SetConnectedBody(behind->body.Get());
    }
    f->SetupJoint(spring, damper);
  }
}

void SnakeBuilder::ReskinDirtySegments() {
  for (size_t i = 0; i < snakeFragments.size(); ++i)
    if (S_Fragment* f = snakeFragments[i].Get(); f && f->isDirty) ReskinSegmentAtIndex(static_cast<int>(i));
}

// A missing neighbour is passed on as null, which is how SkinFragment recognises the head and the
// tail.
void SnakeBuilder::ReskinSegmentAtIndex(int index) {
  const int n = static_cast<int>(snakeFragments.size());
  if (index < 0 || index >= n) return;
  S_Fragment* forward = index >= 1 ? snakeFragments[static_cast<size_t>(index - 1)].Get() : nullptr;
  S_Fragment* back = index + 1 < n ? snakeFragments[static_cast<size_t>(index + 1)].Get() : nullptr;
  SkinFragment(snakeFragments[static_cast<size_t>(index)].Get(), forward, back);
}

// Blends each vertex between the segment's own bone and that of the neighbour on its side of z =
// 0. Neighbouring segments then bend together where they meet.
void SnakeBuilder::SkinFragment(S_Fragment* m_fragment, S_Fragment* forwardFragment, S_Fragment* backFragment) {
  if (!m_fragment) return;
  // The segment itself is bone 0 and the neighbours follow, ahead before behind. The head has none
  // ahead, so its back neighbour moves up to bone 1.
  std::vector<S_Fragment*> bones{m_fragment};
  if (forwardFragment) bones.push_back(forwardFragment);
  if (backFragment) bones.push_back(backFragment);

  std::shared_ptr<engine::Mesh> mesh = m_fragment->Mesh();
  const engine::Matrix4 meshToWorld = m_fragment->transform()->localToWorldMatrix();
  std::vector<engine::Ref<engine::SceneObject>> boneObjects;
  mesh->bindposes.clear();
  for (S_Fragment* b : bones) {
    // A segment without a bone object of its own is followed through its root object.
    engine::SceneObject* bone = b->joint.Get() ? b->joint.Get() : b->gameObject();
    boneObjects.emplace_back(bone);
    // Takes a vertex from mesh space to the world and into the bone's space, using the poses of
    // this moment; the chain must be in the layout of SetBindPose.
    mesh->bindposes.push_back(bone->transform().worldToLocalMatrix() * meshToWorld);
  }

  const bool head = !forwardFragment, tail = !backFragment;
  mesh->boneWeights.assign(mesh->vertices.size(), engine::BoneWeight{});
  for (size_t i = 0; i < mesh->vertices.size(); ++i) {
    const Vector3& v = mesh->vertices[i];
    const float w = GetWidthByVertices(v);
    engine::BoneWeight& bw = mesh->boneWeights[i];
    // With fewer than three bones the third index falls back to 0, so it does not point past the
    // bone list; its weight stays 0.
    bw.boneIndex = {0, 1, bones.size() == 3 ? 2 : 0, 0};
    // The own share is set first and the rest goes to a neighbour below: a w of 0.8 leaves 0.2. A
    // vertex at z 0 takes neither branch, but its w is 1, so its weights still add up.
    bw.weight = {w, 0, 0, 0};
    if (bones.size() == 1) {
      bw.weight[0] = 1;  // a segment with no neighbour follows only its own bone
    } else if (v.z > 0) {
      if (head) bw.weight[0] = 1;  // the head's front half is rigid
      else bw.weight[1] = 1 - w;   // towards the segment ahead
    } else if (v.z < 0) {
      if (tail) bw.weight[0] = 1;       // the tail's back half is rigid
      else if (head) bw.weight[1] = 1 - w;  // the head's back neighbour is bone 1
      else bw.weight[2] = 1 - w;
    }
  }
  mesh->MarkChanged();
  if (engine::SkinnedMeshRenderer* r = m_fragment->meshRenderer.Get()) {
    // The bones go in the same order as the bind poses, since the weights address both by the same
    // index.
    r->bones = boneObjects;
    r->rootBone = boneObjects.front();
  }
  m_fragment->isDirty = false;
}

// Gives the own bone's share in steps by distance from the middle. With zMultiplayer 1, a z of
// 0.05 gives 1, -0.5 gives 0.8 and 0.9 gives 0.5. At the ends each segment thus follows itself and
// its neighbour equally.
float SnakeBuilder::GetWidthByVertices(const Vector3& vert) const {
  float a = std::abs(vert.z) * zMultiplayer;
  if (a > 0.8f) return 0.5f;
  if (a > 0.1f) return 0.8f;
  return 1.0f;
}

void SnakeBuilder::LoadSnakePosition() {
  // Pairs segments and snapshot by position in the list, which is why an insertion shifts the
  // poses along by one. The shorter of the two ends the loop.
  for (size_t i = 0; i < snakeFragments.size() && i < fragPositions.size(); ++i) {
    S_Fragment* f = snakeFragments[i].Get();
    if (!f) continue;
    engine::Transform* t = f->transform();
    t->SetPositionAndRotation(fragPositions[i], fragRotation[i]);
    if (engine::RigidBody* b = f->body.Get()) {
      b->SetVelocity(fragVelocity[i]);
      b->SetAngularVelocity(fragAngularVelocity[i]);
    }
    t->SetLocalScale(fragScales[i]);
  }
}

engine::Routine SnakeBuilder::IERemoveBodySegment() {
  // The rearmost body segment no running removal has chosen; the head when none is left.
  engine::Ref<S_Fragment> targetFrag;
  // Counts down with the test before the decrement, so the unsigned index stops at 0 and does not
  // wrap.
  for (size_t i = snakeFragments.size(); i-- > 0;) {
    S_Fragment* f = snakeFragments[i].Get();
    // isDestroying is set before the first wait, so a second removal started meanwhile picks the
    // next segment forward.
    if (!f || f == tailFragment.Get() || f->isDestroying) continue;
    targetFrag = f;
    break;
  }
  for (auto& ref : snakeFragments)
    if (S_Fragment* f = ref.Get(); f && f != targetFrag.Get()) f->AnimateDamage(damageColor);

  // With no body segment left to give up, the hit loses the game: the bodies are made kinematic
  // and the routine ends without removing anything.
  if (!targetFrag || targetFrag.Get() == m_headFragment.Get()) {
    if (CoreController::get) CoreController::get->LoseGame();
    for (auto& ref : snakeFragments)
      if (S_Fragment* f = ref.Get(); f && f->body) f->body->SetKinematic(true);
    co_return;
  }

  // The segment may vanish during the waits, so it is held through a Ref and looked up again after
  // each one.
  engine::Ref<S_Fragment> preLastFrag = targetFrag;
  preLastFrag->isDestroying = true;
  HUB_RAISE(OnSnakeLostSegment, preLastFrag->transform()->position());
  if (!preLastFrag->m_mat) preLastFrag->Mesh();
  // The colour is shared with the tween's callbacks because the tween runs for 0.7 s, while the
  // segment is destroyed after 0.6 s. OnUpdate therefore also checks that the segment still
  // exists.
  auto fragColor = std::make_shared<engine::Color>(preLastFrag->m_mat->GetColor("_BaseColor"));
  engine::Tweens::To([fragColor] { return *fragColor; }, [fragColor](engine::Color c) { *fragColor = c; },
                     engine::Color(1, 235 / 255.0f, 4 / 255.0f, 1), 0.7f)
      ->SetTarget(preLastFrag.Get())
      .OnUpdate([fragColor, preLastFrag] {
        if (S_Fragment* f = preLastFrag.Get(); f && f->m_mat) f->m_mat->SetColor("_BaseColor", *fragColor);
      });
  co_await engine::WaitRealSeconds(0.3f);

  // The colour change has 0.3 s to itself before the shrinking starts; the 0.2 s shrink then ends
  // within the second wait.
  if (S_Fragment* f = preLastFrag.Get()) engine::Tweens::Scale(f->transform(), Vector3(0), 0.2f);
  co_await engine::WaitRealSeconds(0.3f);

  if (S_Fragment* f = preLastFrag.Get()) engine::Destroy(f->gameObject());
  // The index is searched afresh, since other additions or removals may have shifted the list
  // during the waits.
  for (size_t i = 0; i < snakeFragments.size(); ++i)
    if (snakeFragments[i] == targetFrag) {
      snakeFragments.erase(snakeFragments.begin() + static_cast<long>(i));
      break;
    }
  for (auto& ref : snakeFragments)
    if (S_Fragment* f = ref.Get()) f->isDirty = true;
  // Saved after the erase, so the snapshot matches the shorter list and each remaining segment
  // gets its own pose back.
  SavePositions();
  SetBindPose();
  SetupHingedJoints();
  ReskinDirtySegments();
  LoadSnakePosition();
}

SERPENT_REGISTER(SnakeBuilder) {
  type.Field("m_headFragment", &SnakeBuilder::m_headFragment);
  type.Field("bodyFragment", &SnakeBuilder::bodyFragment);
  // The registered name tailFragment fills the template, not the member tailFragment, which
  // InitSnake sets to the tail it creates.
  type.Field("tailFragment", &SnakeBuilder::tailFragmentTemplate);
  type.Field("spring", &SnakeBuilder::spring);
  type.Field("damper", &SnakeBuilder::damper);
  type.Field("damageColor", &SnakeBuilder::damageColor);
  type.Field("smallColor", &SnakeBuilder::smallColor);
  type.Field("zMultiplayer", &SnakeBuilder::zMultiplayer);
  type.Field("startSegmentsCount", &SnakeBuilder::startSegmentsCount);
  type.Method("AddBodySegment", &SnakeBuilder::AddBodySegment);
  type.Method("RemoveBodySegment", &SnakeBuilder::RemoveBodySegment);
}
