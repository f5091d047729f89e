/*
 * Tracks whether a button is held, runs its click handlers and tints its graphic to match. Down
 * and up events count the pointers holding it, while a click, real or made by code, goes through
 * Press, which checks afresh that the button may act. The tint is recomputed in LateUpdate as well
 * as after each press change, so a switch flipped on a group above shows without any notice to the
 * button.
 */
#include "engine/data/TypeRegistry.h"
#include "engine/ui/Button.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"

#include <algorithm>

namespace engine {

namespace {
std::vector<Button*>& AllButtons() {
  static std::vector<Button*> all;
  return all;
}
}  // namespace

Button::Button() { AllButtons().push_back(this); }

Button::~Button() {
  auto& all = AllButtons();
  all.erase(std::find(all.begin(), all.end(), this));
}

const std::vector<Button*>& Button::Instances() { return AllButtons(); }

void Button::Awake() {
  if (!targetGraphic) targetGraphic = GetComponent<Graphic>();
  ApplyTint();
}

void Button::OnDisable() {
  // The event system skips disabled components, so the release of a finger still down would not
  // arrive; the count is cleared here instead.
  pressCount_ = 0;
  pressed_ = false;
  ApplyTint();
}

void Button::LateUpdate() { ApplyTint(); }

bool Button::IsInteractable() const { return interactable && CanvasGroup::AllowsInteraction(*gameObject()); }

void Button::ApplyTint() {
  if (Graphic* g = targetGraphic.Get()) g->SetTint(!IsInteractable() ? disabledColor : pressed_ ? pressedColor : normalColor);
}

void Button::Press() {
  if (!isActiveAndEnabled() || !IsInteractable()) return;
  onClickBindings.Invoke();
  onClick.Raise();
}

void Button::OnPointerDown(const PointerEventData&) {
  if (!IsInteractable()) return;
  ++pressCount_;
  pressed_ = true;
  ApplyTint();
}

void Button::OnPointerUp(const PointerEventData&) {
  // A release can come without a counted press, for instance when the button was not interactable
  // at the time, so the count is kept from going below zero. With two fingers down, the first
  // release leaves 1 and the button stays pressed.
  if (pressCount_ > 0) --pressCount_;
  pressed_ = pressCount_ > 0;
  ApplyTint();
}

void Button::OnPointerClick(const PointerEventData&) { Press(); }

SERPENT_REGISTER(Button) {
  type.Field("interactable", &Button::interactable);
  type.Field("targetGraphic", &Button::targetGraphic);
  type.Field("normalColor", &Button::normalColor);
  type.Field("pressedColor", &Button::pressedColor);
  type.Field("disabledColor", &Button::disabledColor);
  // The data name onClick fills onClickBindings, not the code event that is called onClick.
  type.Field("onClick", &Button::onClickBindings);
}

}  // namespace engine
