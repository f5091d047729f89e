// A scene object: name, tag, layer, active flag, static flag, a Transform and its components.
// Scene objects are owned by the Runtime and belong to the loaded scene, or to the keep-alive
// scene once their root is marked with KeepAlive. Create them with Runtime::CreateObject or
// Instantiate; destroy them with Destroy (end of frame) or DestroyImmediate.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"

namespace engine {

class SceneObject final : public Object {
 public:
  explicit SceneObject(std::string name);
  ~SceneObject() override;

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }

  const std::string& tag() const { return tag_; }
  void SetTag(std::string t) { tag_ = std::move(t); }
  bool CompareTag(const std::string& t) const { return tag_ == t; }
  int layer() const { return layer_; }
  void SetLayer(int l) {
    if (l != layer_) ++layerChanges_;
    layer_ = l;
  }
  // Counts layer changes of all objects: unchanged means no object changed its layer.
  static uint64_t layerChanges() { return layerChanges_; }
  static void HierarchyChanged() { ++activityChanges_; }
  bool isStatic() const { return static_; }
  void SetStatic(bool s) { static_ = s; }

  bool activeSelf() const { return active_; }
  bool activeInHierarchy() const;
  void SetActive(bool on);

  // Scene this object's root belongs to: 0 is the keep-alive scene.
  int sceneId() const;
  SceneObject* rootObject();

  // Adds a component; on an active object its Awake and OnEnable run before this returns.
  template <class T>
  T* AddComponent() {
    auto c = std::make_unique<T>();
    T* raw = c.get();
    AddComponent(std::move(c));
    return raw;
  }
  Component* AddComponent(std::unique_ptr<Component> c);
  // Adds without running any callback; the caller runs them (used while building object trees).
  Component* AttachComponent(std::unique_ptr<Component> c);

  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  template <class T>
  T* GetComponent() const {
    for (auto& c : components_)
      if (!c->IsDestroyRequested())
        if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
      if (!c->IsDestroyRequested())
        if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
  }
  // Depth first, this object first. Inactive objects are skipped unless asked for.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) {
    if (!includeInactive && !activeInHierarchy()) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (Transform* c : transform_.children())
      if (T* t = c->gameObject()->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) {
    std::vector<T*> out;
    CollectInChildren<T>(out, includeInactive);
    return out;
  }
  // This object first, then each parent up to the root.
  template <class T>
  T* GetComponentInParent() {
    for (Transform* t = &transform_; t; t = t->parent())
      if (T* c = t->gameObject()->GetComponent<T>()) return c;
    return nullptr;
  }

  void OnParentChanged(int previousScene);
  int RootSiblingIndex() const;

 private:
  friend class Runtime;
  template <class T>
  void CollectInChildren(std::vector<T*>& out, bool includeInactive) {
    if (!includeInactive && !activeInHierarchy()) return;
    for (T* t : GetComponents<T>()) out.push_back(t);
    for (Transform* c : transform_.children())
      c->gameObject()->CollectInChildren<T>(out, includeInactive);
  }
  void RefreshTree();

  Transform transform_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  static inline uint64_t layerChanges_ = 0;
  // Bumped by every change that can turn an object's hierarchy on or off (SetActive, a new
  // parent, a detach): activeInHierarchy is kept until it moves.
  static inline uint64_t activityChanges_ = 1;
  mutable uint64_t activeSeen_ = 0;
  mutable bool activeInHierarchy_ = true;
  bool active_ = true;
  bool static_ = false;
  int scene_ = 1;  // meaningful on roots only
  std::vector<std::unique_ptr<Component>> components_;
};

}  // namespace engine

namespace engine {
template <class T>
T* Component::GetComponent() const {
  return owner_ ? owner_->GetComponent<T>() : nullptr;
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
  return owner_ ? owner_->GetComponentInChildren<T>(includeInactive) : nullptr;
}
template <class T>
T* Component::GetComponentInParent() const {
  return owner_ ? owner_->GetComponentInParent<T>() : nullptr;
}
}  // namespace engine
