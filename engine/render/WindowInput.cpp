/*
 * Turns SDL events into calls on the input system's queue. The constructor starts SDL's controller
 * support and registers one callback on the window, and the translation happens there: keys and
 * buttons go through lookup functions, positions become drawable pixels and fingers become small
 * pointer ids. The maps of open pads, trigger states and fingers carry what must be remembered
 * from one event to the next. The destructor undoes the set-up, starting with the callback.
 */
#include "engine/render/WindowInput.h"

#include <SDL.h>

#include <optional>
#include <string>

#include "engine/core/Log.h"
#include "engine/input/InputSystem.h"
#include "engine/input/KeyCode.h"
#include "engine/render/Window.h"

namespace engine {

namespace {
// Letters and digits are mapped by their distance from the first one, so KeyCode must keep A to Z
// and Alpha0 to Alpha9 consecutive: SDLK_c is 2 past SDLK_a and becomes A + 2. A key outside the
// table gives None, which the callback drops.
KeyCode FromSdl(SDL_Keycode k) {
  if (k >= SDLK_a && k <= SDLK_z) return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (k - SDLK_a));
  if (k >= SDLK_0 && k <= SDLK_9) return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (k - SDLK_0));
  switch (k) {
    case SDLK_LEFT: return KeyCode::LeftArrow;
    case SDLK_RIGHT: return KeyCode::RightArrow;
    case SDLK_UP: return KeyCode::UpArrow;
    case SDLK_DOWN: return KeyCode::DownArrow;
    case SDLK_LSHIFT: return KeyCode::LeftShift;
    case SDLK_RSHIFT: return KeyCode::RightShift;
    case SDLK_SPACE: return KeyCode::Space;
    case SDLK_RETURN: return KeyCode::Return;
    case SDLK_ESCAPE: return KeyCode::Escape;
    case SDLK_F11: return KeyCode::F11;
    default: return KeyCode::None;
  }
}
// The face buttons are named by where they sit, not by their letter. An empty result means the
// button has no counterpart here, and nothing is queued for it.
std::optional<GamepadButton> FromSdlButton(Uint8 b) {
  switch (b) {
    case SDL_CONTROLLER_BUTTON_A: return GamepadButton::South;
    case SDL_CONTROLLER_BUTTON_B: return GamepadButton::East;
    case SDL_CONTROLLER_BUTTON_X: return GamepadButton::West;
    case SDL_CONTROLLER_BUTTON_Y: return GamepadButton::North;
    case SDL_CONTROLLER_BUTTON_BACK: return GamepadButton::Back;
    case SDL_CONTROLLER_BUTTON_GUIDE: return GamepadButton::Guide;
    case SDL_CONTROLLER_BUTTON_START: return GamepadButton::Start;
    case SDL_CONTROLLER_BUTTON_LEFTSTICK: return GamepadButton::LeftStick;
    case SDL_CONTROLLER_BUTTON_RIGHTSTICK: return GamepadButton::RightStick;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return GamepadButton::LeftShoulder;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return GamepadButton::RightShoulder;
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return GamepadButton::DpadUp;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return GamepadButton::DpadDown;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return GamepadButton::DpadLeft;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return GamepadButton::DpadRight;
    default: return std::nullopt;
  }
}

// A trigger is down past half way and up again below a third: a shaky finger near the
// threshold does not stutter the snake between thin and fat.
constexpr int kTriggerDown = 16384, kTriggerUp = 10922;
}  // namespace

void WindowInput::OpenController(int deviceIndex) {
  if (!SDL_IsGameController(deviceIndex)) return;
  SDL_GameController* pad = SDL_GameControllerOpen(deviceIndex);
  if (!pad) {
    Log::Warning(std::string("Input: a game controller cannot be opened (") + SDL_GetError() + ")");
    return;
  }
  // A device index can shift as pads come and go, while the instance id stays with the pad as long
  // as it is connected. Button, axis and removal events carry the instance id, so the maps are
  // keyed by it.
  int id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
  // SDL counts how often a pad is opened, so closing the second handle only gives back the extra
  // count; the one in the map stays open.
  if (controllers_.count(id)) {
    SDL_GameControllerClose(pad);  // already open: SDL reports pads present at start twice
    return;
  }
  controllers_[id] = pad;
  const char* name = SDL_GameControllerName(pad);
  Log::Info(std::string("Input: game controller connected: ") + (name ? name : "unnamed"));
}

void WindowInput::CloseController(int id) {
  auto it = controllers_.find(id);
  // A removal for a device that was never opened here ends without queuing anything.
  if (it == controllers_.end()) return;
  SDL_GameControllerClose(static_cast<SDL_GameController*>(it->second));
  controllers_.erase(it);
  triggerLeft_.erase(id);
  triggerRight_.erase(id);
  input_.QueueGamepadRemoved(id);
  Log::Info("Input: game controller disconnected");
}

WindowInput::WindowInput(Window& window, InputSystem& input) : window_(window), input_(input) {
  // The input system needs a size before any resize event has come.
  input_.SetScreenSize(window_.drawableWidth(), window_.drawableHeight());
  // Pads already plugged in arrive as "added" events like those plugged in later.
  controllerSubsystem_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
  // Keys, mouse and fingers work without controller support. The flag keeps the destructor from
  // quitting a subsystem that did not start.
  if (!controllerSubsystem_) Log::Warning(std::string("Input: no game controller support (") + SDL_GetError() + ")");
  window_.SetEventCallback([this](const SDL_Event& e) {
    switch (e.type) {
      // Here the which field is a device index; in the removal event below it is an instance id.
      case SDL_CONTROLLERDEVICEADDED: OpenController(e.cdevice.which); break;
      case SDL_CONTROLLERDEVICEREMOVED: CloseController(e.cdevice.which); break;
      case SDL_CONTROLLERBUTTONDOWN:
      case SDL_CONTROLLERBUTTONUP:
        if (auto b = FromSdlButton(e.cbutton.button))
          input_.QueueGamepadButton(*b, e.type == SDL_CONTROLLERBUTTONDOWN, e.cbutton.which);
        break;
      case SDL_CONTROLLERAXISMOTION: {
        bool left = e.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT;
        // The sticks report through axis events too; only the two triggers are turned into
        // buttons.
        if (!left && e.caxis.axis != SDL_CONTROLLER_AXIS_TRIGGERRIGHT) break;
        // A pad's first trigger event creates its entry as false, so no set-up is needed. This is
        // a reference, so the assignment below updates the map.
        bool& pulled = (left ? triggerLeft_ : triggerRight_)[e.caxis.which];
        // The threshold depends on the present state. From rest, 12000 is not yet a pull; after
        // 20000 it counts as pulled, and easing back to 12000 keeps it so until the value is 10922
        // or less.
        bool now = pulled ? e.caxis.value > kTriggerUp : e.caxis.value > kTriggerDown;
        // Axis events keep coming while the trigger moves; a button event is queued only when the
        // state changes.
        if (now != pulled) {
          pulled = now;
          input_.QueueGamepadButton(left ? GamepadButton::LeftTrigger : GamepadButton::RightTrigger, now, e.caxis.which);
        }
        break;
      }
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        // A held key makes the system send further key-down events, which are not new presses.
        if (e.key.repeat) break;
        KeyCode k = FromSdl(e.key.keysym.sym);
        if (k == KeyCode::None) break;
        if (e.type == SDL_KEYDOWN)
          input_.QueueKeyDown(k);
        else
          input_.QueueKeyUp(k);
        break;
      }
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
      case SDL_MOUSEMOTION: {
        // SDL_Event is a union, so e.button may be read only for button events; the type is tested
        // first here and in the lines below.
        if (e.type != SDL_MOUSEMOTION && e.button.button != SDL_BUTTON_LEFT) break;
        if (e.type == SDL_MOUSEMOTION ? e.motion.which == SDL_TOUCH_MOUSEID : e.button.which == SDL_TOUCH_MOUSEID)
          break;  // fingers come as their own pointers
        float x = e.type == SDL_MOUSEMOTION ? static_cast<float>(e.motion.x) : static_cast<float>(e.button.x);
        float y = e.type == SDL_MOUSEMOTION ? static_cast<float>(e.motion.y) : static_cast<float>(e.button.y);
        float px, py;
        window_.WindowPointToPixels(x, y, px, py);
        if (e.type == SDL_MOUSEBUTTONDOWN) input_.QueuePointerDown(0, {px, py});
        else if (e.type == SDL_MOUSEBUTTONUP) input_.QueuePointerUp(0, {px, py});
        else input_.QueuePointerMove(0, {px, py});
        break;
      }
      case SDL_FINGERDOWN:
      case SDL_FINGERUP:
      case SDL_FINGERMOTION: {
        float px, py;
        window_.NormalizedToPixels(e.tfinger.x, e.tfinger.y, px, py);
        // Only a finger going down may claim an id. A motion or release of an unknown finger, such
        // as one forgotten when focus was lost, gets -1 and is dropped.
        int id = PointerFor(static_cast<long long>(e.tfinger.fingerId), e.type == SDL_FINGERDOWN);
        if (id < 0) break;
        if (e.type == SDL_FINGERDOWN) input_.QueuePointerDown(id, {px, py});
        else if (e.type == SDL_FINGERMOTION) input_.QueuePointerMove(id, {px, py});
        else {
          input_.QueuePointerUp(id, {px, py});
          // Freed only after the release is queued; the next new finger may take the same id.
          fingers_.erase(static_cast<long long>(e.tfinger.fingerId));
        }
        break;
      }
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST || e.window.event == SDL_WINDOWEVENT_MINIMIZED) {
          // Releases that happen elsewhere may not be reported to this window, so everything held
          // is let go now. With the finger map cleared, a finger still on the screen is ignored
          // until it touches down again.
          input_.QueueReleaseAll();
          fingers_.clear();
        }
        // The size is asked of the window because the input system works in drawable pixels, while
        // the event carries screen coordinates.
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED)
          input_.SetScreenSize(window_.drawableWidth(), window_.drawableHeight());
        break;
      default: break;
    }
  });
}

WindowInput::~WindowInput() {
  // This comes first because the callback captures this object and must not run once it is gone.
  // The window has to outlive this object for the call to be valid.
  window_.SetEventCallback(nullptr);
  for (auto& [id, pad] : controllers_) SDL_GameControllerClose(static_cast<SDL_GameController*>(pad));
  controllers_.clear();
  // The pads are closed before this, while the subsystem that owns them still runs.
  if (controllerSubsystem_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

// Returns the id a finger already holds; an unknown finger gets a free one if create is set,
// otherwise -1. Ids start at 1 because the mouse uses 0.
int WindowInput::PointerFor(long long fingerId, bool create) {
  auto it = fingers_.find(fingerId);
  if (it != fingers_.end()) return it->second;
  if (!create) return -1;
  // The lowest pointer id (from 1) not held by another finger.
  int id = 1;
  // With ids 1 and 3 held, 1 is found taken and 2 is free, so the new finger gets 2.
  while (true) {
    bool taken = false;
    for (auto& [f, p] : fingers_) taken = taken || p == id;
    if (!taken) break;
    ++id;
  }
  fingers_[fingerId] = id;
  return id;
}

}  // namespace engine
