// Components live on scene objects. The lifecycle, for every component, in this order:
//   Awake      once, when its object is first active in the hierarchy (at creation if it is)
//   OnEnable   each time it becomes enabled while its object is active in the hierarchy
//   OnDisable  each time that stops being true (and before OnDestroy)
//   OnDestroy  once, when destroyed, if Awake ran
// Behaviours add Start and the frame callbacks (see Behaviour.h). A callback that throws is
// logged as an error naming the component and its object; the frame goes on.
#pragma once

#include <exception>
#include <string>

#include "engine/core/Object.h"

namespace engine {

class Behaviour;
class SceneObject;
class Transform;

class Component : public Object {
 public:
  Component();
  ~Component() override;

  SceneObject* gameObject() const { return owner_; }
  Transform* transform() const;

  bool enabled() const { return enabled_; }
  void SetEnabled(bool on);
  // Enabled, its object active in the hierarchy, and not being destroyed.
  bool isActiveAndEnabled() const;

  const std::string& tag() const;
  bool CompareTag(const std::string& t) const;

  template <class T>
  T* GetComponent() const;
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  T* GetComponentInParent() const;

  // A component goes by its object's name.
  const std::string& name() const override;

  bool awakeCalled() const { return awakeCalled_; }
  // This component as a behaviour, or null: cheaper than a dynamic_cast across libraries, for
  // the contact delivery that asks it of every component touched every step.
  virtual Behaviour* AsBehaviour() { return nullptr; }

  // Runs a callback, logging anything it throws as an error naming this component and its
  // object. Returns false when it threw.
  template <class F>
  bool Guard(const char* what, F&& f) {
    try {
      f();
      return true;
    } catch (const std::exception& e) {
      ReportException(what, e.what());
    } catch (...) {
      ReportException(what, "unknown exception");
    }
    return false;
  }

 protected:
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}

 private:
  friend class SceneObject;
  friend class Runtime;
  friend class TemplateBuilder;
  // Delivers Awake / OnEnable / OnDisable so that the component's state matches what it should be.
  void RefreshLifecycle();
  void ReportException(const char* what, const char* message);

  SceneObject* owner_ = nullptr;
  bool enabled_ = true;
  bool awakeCalled_ = false;
  bool enableDelivered_ = false;
  bool destroyDelivered_ = false;
};

}  // namespace engine

// The templates above are defined at the end of SceneObject.h.
#include "engine/core/SceneObject.h"
