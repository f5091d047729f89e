// A pressable element: a click (press and release over the button) calls the bound callbacks
// (onClickBindings, filled from the level data) and then the code handlers (onClick). A button
// that is not interactable, itself or through an enclosing group, ignores clicks and shows its
// disabled colour. The target graphic (the object's own graphic unless set) is tinted by state.
#pragma once

#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/UIEvent.h"
#include "engine/ui/IPointerClickHandler.h"
#include "engine/ui/IPointerDownHandler.h"
#include "engine/ui/IPointerUpHandler.h"

namespace engine {

class Graphic;

class Button : public Behaviour, public IPointerDownHandler, public IPointerUpHandler, public IPointerClickHandler {
 public:
  bool interactable = true;
  Ref<Graphic> targetGraphic;
  Color normalColor = Color::White();
  Color pressedColor{0.784f, 0.784f, 0.784f, 1};
  Color disabledColor{0.784f, 0.784f, 0.784f, 0.5f};

  UIEvent onClickBindings;
  Event<> onClick;

  Button();
  ~Button() override;
  // Every button that exists, in creation order: code that looks for the screen's controls every
  // frame reads this instead of scanning every object's components.
  static const std::vector<Button*>& Instances();

  bool IsInteractable() const;
  bool isPressed() const { return pressed_; }
  // What a click does, for code that clicks on the player's behalf.
  void Press();

  void OnPointerDown(const PointerEventData& eventData) override;
  void OnPointerUp(const PointerEventData& eventData) override;
  void OnPointerClick(const PointerEventData& eventData) override;

 protected:
  void Awake() override;
  void OnDisable() override;
  void LateUpdate() override;

 private:
  void ApplyTint();
  bool pressed_ = false;
  int pressCount_ = 0;  // fingers holding the button
};

}  // namespace engine
