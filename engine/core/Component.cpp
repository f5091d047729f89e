/*
 * Turns changes in enabled state, object activity and destruction into Awake, OnEnable and
 * OnDisable calls. RefreshLifecycle compares the wanted state with flags recording what was
 * already delivered, so a call with nothing changed does nothing.
 */
#include "engine/core/Component.h"

#include "engine/core/Behaviour.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"

namespace engine {

Component::Component() = default;
Component::~Component() = default;

Transform* Component::transform() const { return owner_ ? &owner_->transform() : nullptr; }

const std::string& Component::name() const {
  // Static, because the function returns a reference that must outlive the call.
  static const std::string none;
  return owner_ ? owner_->name() : none;
}

void Component::SetEnabled(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
  RefreshLifecycle();
}

bool Component::isActiveAndEnabled() const {
  return enabled_ && owner_ && !IsDestroyRequested() && owner_->activeInHierarchy() && awakeCalled_;
}

const std::string& Component::tag() const {
  static const std::string untagged = "Untagged";
  return owner_ ? owner_->tag() : untagged;
}

bool Component::CompareTag(const std::string& t) const { return owner_ && owner_->CompareTag(t); }

void Component::ReportException(const char* what, const char* message) {
  Log::Error(std::string("Exception in ") + TypeName() + "." + what + " on '" + name() + "': " + message, this);
}

void Component::RefreshLifecycle() {
  if (destroyDelivered_ || !owner_) return;
  bool active = owner_->activeInHierarchy() && !IsDestroyRequested();
  if (active && !awakeCalled_) {
    // Set before the callback: if Awake calls SetEnabled, the nested refresh must not run Awake
    // again. It also lets isActiveAndEnabled be true inside Awake.
    awakeCalled_ = true;
    Guard("Awake", [this] { Awake(); });
  }
  // Awake may have disabled or destroyed this component: read the state again.
  bool want = awakeCalled_ && enabled_ && owner_->activeInHierarchy() && !IsDestroyRequested();
  if (want && !enableDelivered_) {
    enableDelivered_ = true;
    Guard("OnEnable", [this] { OnEnable(); });
  } else if (!want && enableDelivered_) {
    enableDelivered_ = false;
    // Routines stop before OnDisable runs, and StartRoutine refuses new ones from there because
    // the component no longer counts as active.
    if (Behaviour* b = AsBehaviour()) b->StopAllRoutines();
    Guard("OnDisable", [this] { OnDisable(); });
  }
}

}  // namespace engine
