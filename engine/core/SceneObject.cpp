/*
 * Keeps an object's active state, scene membership and components in step with its place in the
 * hierarchy. SetActive and OnParentChanged first bump a counter shared by all objects, which
 * outdates the cached activity, and then walk the subtree so that each component can refresh its
 * lifecycle. That order matters: refreshing first would let components read the old activity.
 */
#include "engine/core/SceneObject.h"

#include "engine/core/Behaviour.h"
#include "engine/core/Component.h"
#include "engine/core/Runtime.h"

namespace engine {

SceneObject::SceneObject(std::string name) : transform_(this) {
  SetName(std::move(name));
  if (Runtime* r = Runtime::Current()) scene_ = r->activeSceneId();
}

SceneObject::~SceneObject() = default;

bool SceneObject::activeInHierarchy() const {
  // The cached answer holds while the shared counter stands still. activeSeen_ starts at 0 and the
  // counter at 1, so the first call computes.
  if (activeSeen_ == activityChanges_) return activeInHierarchy_;
  bool on = true;
  for (const Transform* t = &transform_; t && on; t = t->parent()) on = t->gameObject()->active_;
  activeInHierarchy_ = on;
  activeSeen_ = activityChanges_;
  return on;
}

void SceneObject::SetActive(bool on) {
  if (active_ == on) return;
  active_ = on;
  HierarchyChanged();
  RefreshTree();
}

void SceneObject::RefreshTree() {
  // Copy: a callback may add components or children.
  std::vector<Component*> comps;
  for (auto& c : components_) comps.push_back(c.get());
  for (Component* c : comps) c->RefreshLifecycle();
  std::vector<Transform*> kids = transform_.children();
  for (Transform* k : kids) k->gameObject()->RefreshTree();
}

int SceneObject::sceneId() const {
  const Transform* t = &transform_;
  while (t->parent()) t = t->parent();
  return t->gameObject()->scene_;
}

SceneObject* SceneObject::rootObject() { return transform_.root()->gameObject(); }

Component* SceneObject::AttachComponent(std::unique_ptr<Component> c) {
  Component* raw = c.get();
  raw->owner_ = this;
  components_.push_back(std::move(c));
  if (Behaviour* b = raw->AsBehaviour())
    if (Runtime* r = Runtime::Current()) r->RegisterBehaviour(b);
  return raw;
}

Component* SceneObject::AddComponent(std::unique_ptr<Component> c) {
  Component* raw = AttachComponent(std::move(c));
  raw->RefreshLifecycle();
  return raw;
}

void SceneObject::OnParentChanged(int previousScene) {
  HierarchyChanged();
  // sceneId() reads scene_ from the root, so an object that has just become a root must take over
  // the scene of the tree it left.
  if (!transform_.parent()) scene_ = previousScene;
  RefreshTree();
}

int SceneObject::RootSiblingIndex() const {
  Runtime* r = Runtime::Current();
  if (!r) return 0;
  int i = 0;
  for (SceneObject* o : r->Objects()) {
    if (o == this) return i;
    if (!o->transform().parent() && o->sceneId() == sceneId()) ++i;
  }
  return i;
}

}  // namespace engine
