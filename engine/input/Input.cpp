/*
 * Answers static input queries by passing each one to the InputSystem of the current Runtime. No
 * input state is kept here, and without a runtime the answers are false, (0, 0) or an empty list.
 */
#include "engine/input/Input.h"

#include "engine/core/Log.h"
#include "engine/input/InputSystem.h"

namespace engine {

namespace {

// Looked up on each call, so a change of current runtime takes effect at once.
InputSystem* System() {
  Runtime* r = Runtime::Current();
  return r ? &r->Module<InputSystem>() : nullptr;
}

// Failed lookups are not remembered, so a wrong name polled every frame reports an error every
// frame.
KeyCode Named(const std::string& name) {
  if (auto k = KeyCodeFromName(name)) return *k;
  Log::Error("Input: unknown key name \"" + name + "\"");
  return KeyCode::None;
}

// Null for any button but 0, and until the mouse has first been seen; callers turn that into "not
// pressed".
const InputSystem::Pointer* Mouse(int button) {
  InputSystem* s = System();
  return s && button == 0 ? s->FindPointer(0) : nullptr;
}

}  // namespace

bool Input::GetKeyDown(KeyCode key) { auto* s = System(); return s && s->GetKeyDown(key); }
bool Input::GetKey(KeyCode key) { auto* s = System(); return s && s->GetKey(key); }
bool Input::GetKeyUp(KeyCode key) { auto* s = System(); return s && s->GetKeyUp(key); }
bool Input::GetGamepadButtonDown(GamepadButton b) { auto* s = System(); return s && s->GetGamepadButtonDown(b); }
bool Input::GetGamepadButton(GamepadButton b) { auto* s = System(); return s && s->GetGamepadButton(b); }
bool Input::GetGamepadButtonUp(GamepadButton b) { auto* s = System(); return s && s->GetGamepadButtonUp(b); }
bool Input::GetKeyDown(const std::string& name) { return GetKeyDown(Named(name)); }
bool Input::GetKey(const std::string& name) { return GetKey(Named(name)); }
bool Input::GetKeyUp(const std::string& name) { return GetKeyUp(Named(name)); }
bool Input::anyKeyDown() { auto* s = System(); return s && s->anyKeyDown(); }

bool Input::GetMouseButtonDown(int button) { auto* p = Mouse(button); return p && p->pressedThisFrame; }
bool Input::GetMouseButton(int button) { auto* p = Mouse(button); return p && p->held; }
bool Input::GetMouseButtonUp(int button) { auto* p = Mouse(button); return p && p->releasedThisFrame; }
Vector2 Input::mousePosition() { auto* p = Mouse(0); return p ? p->position : Vector2(0, 0); }

std::vector<Touch> Input::touches() {
  auto* s = System();
  return s ? s->touches() : std::vector<Touch>{};
}
// Builds the whole list to count it, so call touches() once when both are needed.
int Input::touchCount() { return static_cast<int>(touches().size()); }

}  // namespace engine
