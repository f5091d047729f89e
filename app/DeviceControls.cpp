/*
 * Each frame, turns key and controller state into what a finger would do: a fresh press works the
 * main control, and a change in the held state reaches the play area as one pointer down or up.
 */
#include "app/DeviceControls.h"

#include "app/ScreenButtons.h"
#include "engine/input/InputSystem.h"
#include "engine/platform/Application.h"
#include "engine/ui/Button.h"
#include "engine/ui/PointerEventData.h"
#include "game/ui/UIPlayRect.h"

void DeviceControls::OnInput() {
  engine::Runtime* r = engine::Runtime::Current();
  if (!r) return;
  const auto& in = r->Module<engine::InputSystem>();
  using engine::GamepadButton;
  using engine::KeyCode;
  if (in.GetKeyDown(KeyCode::Return) || in.GetGamepadButtonDown(GamepadButton::South))
    if (auto main = ScreenButtons::Main(); main && main->button) main->button->Press();

  const bool held = in.GetKey(KeyCode::Space) || in.GetGamepadButton(GamepadButton::South) ||
                    in.GetGamepadButton(GamepadButton::RightTrigger);
  UIPlayRect* area = UIPlayRect::get.Get();
  if (held == holding_ || !area) {
    if (!area) holding_ = false;
    return;
  }
  // Leaves holding_ false, so a key still held when the pause ends starts its press then.
  if (held && engine::Application::paused()) return;
  engine::PointerEventData e;
  e.pointerId = -1;  // no mouse, no finger
  e.position = in.screenSize() * 0.5f;
  e.pressPosition = e.position;
  if (held) area->OnPointerDown(e);
  else area->OnPointerUp(e);
  holding_ = held;
}
