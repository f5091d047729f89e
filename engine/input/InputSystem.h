// The input state of one runtime. Sources (the window, an input timeline, the autopilot) queue raw
// events at any time; they take effect together at the start of the next frame (frame step 1),
// so "down this frame" means the same to every reader of that frame.
//
// Pointers: the mouse is pointer 0 (its left button presses it), each touch finger is its own
// pointer with an id of 1 or more. Positions are window pixels, origin bottom left, y up.
#pragma once

#include <array>
#include <map>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/input/GamepadButton.h"
#include "engine/input/KeyCode.h"
#include "engine/input/PointerEvent.h"
#include "engine/input/Touch.h"

namespace engine {

class InputSystem : public RuntimeModule, public FrameHook {
 public:
  explicit InputSystem(Runtime& runtime);
  ~InputSystem() override;

  // Raw events; applied at the start of the next frame, in the order queued. A key that is
  // already down ignores another down (key repeat), a pointer that is not down ignores an up.
  void QueueKeyDown(KeyCode key);
  void QueueKeyUp(KeyCode key);
  void QueuePointerDown(int pointerId, Vector2 windowPixels);
  void QueuePointerMove(int pointerId, Vector2 windowPixels);
  void QueuePointerUp(int pointerId, Vector2 windowPixels);
  // A game controller's button went down or up (any controller: they all feed the same buttons,
  // held while any of them holds it).
  void QueueGamepadButton(GamepadButton button, bool down, int controller = 0);
  // A controller was unplugged: whatever it held is let go.
  void QueueGamepadRemoved(int controller);
  // Drops every event queued since the last frame, telling the caller the keys that went down
  // and the points pointers were let go at: a replay plays its own input, and reads the devices
  // only for its way back.
  void DiscardQueued(std::vector<KeyCode>* keysDown = nullptr, std::vector<Vector2>* pointerUps = nullptr);
  // Lifts every held key, pointer and button (focus lost): ups are queued for all of them.
  void QueueReleaseAll();

  // Size of the window in pixels; the window sets it when it opens and on every resize (the UI
  // event system also keeps it equal to the size the UI is laid out at).
  void SetScreenSize(int width, int height);
  Vector2 screenSize() const { return screenSize_; }
  // A point given in UI reference pixels (the canvas reference resolution, origin bottom left)
  // mapped onto the window by the same fraction of width and height, so timelines recorded at
  // one window size replay at another.
  Vector2 ReferenceToWindow(Vector2 referencePixels, Vector2 referenceResolution) const;

  // Keys: down this frame, held, released this frame.
  bool GetKeyDown(KeyCode key) const { return Flag(keysDown_, key); }
  bool GetKey(KeyCode key) const { return Flag(keysHeld_, key); }
  bool GetKeyUp(KeyCode key) const { return Flag(keysUp_, key); }
  bool anyKeyDown() const;

  // Game controller buttons: down this frame, held, released this frame.
  bool GetGamepadButtonDown(GamepadButton b) const { return PadFlag(padDown_, b); }
  bool GetGamepadButton(GamepadButton b) const { return PadFlag(padHeld_, b); }
  bool GetGamepadButtonUp(GamepadButton b) const { return PadFlag(padUp_, b); }

  // Pointer state for this frame.
  struct Pointer {
    int id = 0;
    Vector2 position{0, 0};
    Vector2 delta{0, 0};  // moved this frame
    Vector2 pressPosition{0, 0};
    bool held = false;
    bool pressedThisFrame = false;
    bool releasedThisFrame = false;
  };
  // Pointers held now or released this frame, lowest id first. The mouse appears once it has
  // been seen at all (it has a position even when no button is held).
  std::vector<Pointer> pointers() const;
  const Pointer* FindPointer(int id) const;
  // Touch fingers (pointer ids 1 and up) held now or lifted this frame.
  std::vector<Touch> touches() const;
  // Events applied at the start of this frame, in arrival order.
  const std::vector<PointerEvent>& pointerEvents() const { return frameEvents_; }

  // FrameHook: applies the queue.
  void OnInput() override;

 private:
  enum class RawType { KeyDown, KeyUp, PointerDown, PointerMove, PointerUp, PadDown, PadUp, PadRemoved };
  struct Raw {
    RawType type;
    KeyCode key = KeyCode::None;
    int pointerId = 0;  // the controller, for the pad events
    Vector2 position{0, 0};
    GamepadButton button = GamepadButton::South;
  };
  static constexpr size_t kPadButtons = static_cast<size_t>(GamepadButton::Count);
  static bool PadFlag(const std::array<bool, kPadButtons>& a, GamepadButton b) {
    auto i = static_cast<size_t>(b);
    return i < kPadButtons && a[i];
  }
  void UpdatePadButton(size_t button);
  static constexpr size_t kKeys = static_cast<size_t>(KeyCode::Count);
  static bool Flag(const std::array<bool, kKeys>& a, KeyCode k) {
    auto i = static_cast<size_t>(k);
    return i < kKeys && a[i];
  }
  void Apply(const Raw& e);

  Runtime& runtime_;
  std::vector<Raw> queue_;
  std::array<bool, kKeys> keysHeld_{}, keysDown_{}, keysUp_{};
  std::map<int, Pointer> pointers_;
  std::array<bool, kPadButtons> padHeld_{}, padDown_{}, padUp_{};
  std::map<int, std::array<bool, kPadButtons>> padsHolding_;  // per controller
  std::vector<PointerEvent> frameEvents_;
  Vector2 screenSize_{540, 960};
};

}  // namespace engine
