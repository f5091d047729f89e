/*
 * Stores each pose relative to the parent and works out world values when they are asked for.
 * Setters write the local value and call Invalidate, which marks this transform and its
 * descendants dirty; the next world query rebuilds what it needs through the parent chain. World
 * setters convert into the parent's space and go through the local setters. Parent and child links
 * are plain pointers, changed together by SetParent and DetachFromParent.
 */
#include "engine/core/Transform.h"

#include <algorithm>

#include "engine/core/SceneObject.h"

namespace engine {

namespace {
uint64_t g_transformVersion = 0;
}

uint64_t Transform::latestVersion() { return g_transformVersion; }

// Walks the whole subtree even if it is already dirty, since each descendant needs a new version
// number for callers that compare versions. Cost therefore grows with the number of descendants on
// each set.
void Transform::Invalidate() {
  dirty_ = true;
  rotationDirty_ = true;
  version_ = ++g_transformVersion;
  for (Transform* c : children_) c->Invalidate();
}

void Transform::SetLocalPosition(const Vector3& p) {
  localPosition_ = p;
  Invalidate();
}
void Transform::SetLocalRotation(const Quaternion& q) {
  localRotation_ = glm::normalize(q);
  Invalidate();
}
void Transform::RestoreLocalPose(const Vector3& p, const Quaternion& q) {
  localPosition_ = p;
  localRotation_ = q;
  Invalidate();
}
void Transform::SetLocalScale(const Vector3& s) {
  localScale_ = s;
  Invalidate();
}
Vector3 Transform::localEulerAngles() const { return math::EulerAngles(localRotation_); }
void Transform::SetLocalEulerAngles(const Vector3& d) { SetLocalRotation(math::Euler(d)); }

const Matrix4& Transform::localToWorldMatrix() const {
  if (dirty_) {
    Matrix4 local = glm::translate(Matrix4(1.0f), localPosition_) * glm::mat4_cast(localRotation_) *
                    glm::scale(Matrix4(1.0f), localScale_);
    // The recursion refreshes dirty ancestors first. Scale applies first, then rotation, then
    // translation, and the parent's matrix last.
    world_ = parent_ ? parent_->localToWorldMatrix() * local : local;
    dirty_ = false;
  }
  return world_;
}

Matrix4 Transform::worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }

Vector3 Transform::position() const { return Vector3(localToWorldMatrix()[3]); }

Quaternion Transform::rotation() const {
  if (rotationDirty_) {
    // Kept apart from the matrix because scale in the matrix would distort a rotation extracted
    // from it. Normalising stops rounding errors from building up down a deep chain.
    worldRotation_ = parent_ ? glm::normalize(parent_->rotation() * localRotation_) : localRotation_;
    rotationDirty_ = false;
  }
  return worldRotation_;
}

// Multiplies scales axis by axis and ignores rotation, so under a rotated, unevenly scaled parent
// it only approximates the real world scale.
Vector3 Transform::lossyScale() const {
  return parent_ ? parent_->lossyScale() * localScale_ : localScale_;
}

Vector3 Transform::eulerAngles() const { return math::EulerAngles(rotation()); }

void Transform::SetPosition(const Vector3& p) {
  SetLocalPosition(parent_ ? Vector3(parent_->worldToLocalMatrix() * Vector4(p, 1)) : p);
}

void Transform::SetRotation(const Quaternion& q) {
  // World rotation is parent * local, so the parent's inverse must stand on the left.
  SetLocalRotation(parent_ ? glm::inverse(parent_->rotation()) * q : q);
}

void Transform::SetEulerAngles(const Vector3& d) { SetRotation(math::Euler(d)); }

void Transform::SetPositionAndRotation(const Vector3& p, const Quaternion& q) {
  SetPosition(p);
  SetRotation(q);
}

Vector3 Transform::forward() const { return rotation() * Vector3(0, 0, 1); }
Vector3 Transform::right() const { return rotation() * Vector3(1, 0, 0); }
Vector3 Transform::up() const { return rotation() * Vector3(0, 1, 0); }

Vector3 Transform::TransformPoint(const Vector3& p) const { return Vector3(localToWorldMatrix() * Vector4(p, 1)); }
Vector3 Transform::InverseTransformPoint(const Vector3& p) const {
  return Vector3(worldToLocalMatrix() * Vector4(p, 1));
}
Vector3 Transform::TransformDirection(const Vector3& d) const { return rotation() * d; }
Vector3 Transform::InverseTransformDirection(const Vector3& d) const { return glm::inverse(rotation()) * d; }
// The fourth component 0 drops the translation; TransformPoint passes 1 to keep it.
Vector3 Transform::TransformVector(const Vector3& v) const { return Vector3(localToWorldMatrix() * Vector4(v, 0)); }
Vector3 Transform::InverseTransformVector(const Vector3& v) const {
  return Vector3(worldToLocalMatrix() * Vector4(v, 0));
}

void Transform::Translate(const Vector3& delta, bool worldSpace) {
  SetPosition(position() + (worldSpace ? delta : TransformDirection(delta)));
}

// Multiplying on the left turns about the world axes, on the right about the object's own axes.
void Transform::Rotate(const Vector3& euler, bool worldSpace) {
  Quaternion r = math::Euler(euler);
  if (worldSpace)
    SetRotation(r * rotation());
  else
    SetLocalRotation(localRotation_ * r);
}

void Transform::LookAt(const Vector3& target, const Vector3& worldUp) {
  Vector3 d = target - position();
  // A target at this position gives no direction to look in, so the rotation stays as it is.
  if (glm::length(d) < math::kEpsilon) return;
  SetRotation(math::LookRotation(d, worldUp));
}

Transform* Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return t;
}

// Leaves the world caches and version untouched; SetParent calls Invalidate once the new link is
// in place.
void Transform::DetachFromParent() {
  if (!parent_) return;
  SceneObject::HierarchyChanged();
  auto& sib = parent_->children_;
  sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
  parent_ = nullptr;
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
  if (newParent == parent_) return;
  if (newParent && newParent->IsChildOf(this)) return;  // would make a cycle
  // Scene and world pose must be read before the link changes, because all of them are computed
  // through the old parent.
  int previousScene = owner_->sceneId();
  Vector3 wp = position();
  Quaternion wr = rotation();
  Vector3 ws = lossyScale();
  DetachFromParent();
  parent_ = newParent;
  if (newParent) newParent->children_.push_back(this);
  if (worldPositionStays) {
    if (parent_) {
      localPosition_ = Vector3(parent_->worldToLocalMatrix() * Vector4(wp, 1));
      localRotation_ = glm::normalize(glm::inverse(parent_->rotation()) * wr);
      Vector3 ps = parent_->lossyScale();
      // A world scale of 6 under a parent scale of 2 becomes a local 3. An axis on which the
      // parent's scale is 0 gets 0 instead of a division by zero.
      localScale_ = Vector3(ps.x != 0 ? ws.x / ps.x : 0, ps.y != 0 ? ws.y / ps.y : 0, ps.z != 0 ? ws.z / ps.z : 0);
    } else {
      localPosition_ = wp;
      localRotation_ = wr;
      localScale_ = ws;
    }
  }
  Invalidate();
  // Comes last because it runs component callbacks, which should see the finished link and pose.
  owner_->OnParentChanged(previousScene);
}

Transform* Transform::GetChild(int index) const {
  if (index < 0 || index >= childCount()) return nullptr;
  return children_[static_cast<size_t>(index)];
}

int Transform::GetSiblingIndex() const {
  if (!parent_) return owner_->RootSiblingIndex();
  auto& sib = parent_->children_;
  return static_cast<int>(std::find(sib.begin(), sib.end(), this) - sib.begin());
}

void Transform::SetSiblingIndex(int index) {
  if (!parent_) return;
  auto& sib = parent_->children_;
  sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
  // The index counts positions after removal: moving A to 2 in A, B, C leaves B, C and then gives
  // B, C, A. Clamping after the removal is what lets SetAsLastSibling pass the full child count.
  index = std::clamp(index, 0, static_cast<int>(sib.size()));
  sib.insert(sib.begin() + index, this);
}

void Transform::SetAsLastSibling() {
  if (parent_) SetSiblingIndex(static_cast<int>(parent_->children_.size()));
}

bool Transform::IsChildOf(const Transform* other) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == other) return true;
  return false;
}

// Goes down one level per path part: "Canvas/WinPanel" looks for Canvas among the children, then
// for WinPanel below it. The first child with a matching name is taken without backtracking, so a
// later sibling of the same name is not searched. Returns null once a part has no match.
Transform* Transform::Find(const std::string& path) const {
  const Transform* cur = this;
  size_t start = 0;
  while (cur && start <= path.size()) {
    size_t slash = path.find('/', start);
    std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    const Transform* next = nullptr;
    for (Transform* c : cur->children_)
      if (c->owner_->name() == part) {
        next = c;
        break;
      }
    cur = next;
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return const_cast<Transform*>(cur);
}

}  // namespace engine
