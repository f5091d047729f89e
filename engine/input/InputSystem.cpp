/*
 * Gathers raw input events in a queue and turns them into state that stays fixed for a frame. The
 * Queue methods only append; OnInput clears the last frame's flags, forgets lifted fingers and
 * runs each event through Apply. Held state carries over between frames, while the down and up
 * flags, pointer deltas and event list last for one.
 */
#include "engine/input/InputSystem.h"

#include <algorithm>

namespace engine {

// Registers itself for OnInput and unregisters in the destructor, so the runtime must outlive this
// object.
InputSystem::InputSystem(Runtime& runtime) : runtime_(runtime) { runtime_.AddHook(this); }

InputSystem::~InputSystem() { runtime_.RemoveHook(this); }

void InputSystem::QueueKeyDown(KeyCode key) { queue_.push_back({RawType::KeyDown, key}); }
void InputSystem::QueueKeyUp(KeyCode key) { queue_.push_back({RawType::KeyUp, key}); }
void InputSystem::QueuePointerDown(int id, Vector2 p) { queue_.push_back({RawType::PointerDown, KeyCode::None, id, p}); }
void InputSystem::QueuePointerMove(int id, Vector2 p) { queue_.push_back({RawType::PointerMove, KeyCode::None, id, p}); }
void InputSystem::QueuePointerUp(int id, Vector2 p) { queue_.push_back({RawType::PointerUp, KeyCode::None, id, p}); }

// Either list may be null. Repeated downs are reported too, since they are filtered only in Apply.
// State from earlier frames, held keys included, is not touched.
void InputSystem::DiscardQueued(std::vector<KeyCode>* keysDown, std::vector<Vector2>* pointerUps) {
  for (const Raw& e : queue_) {
    if (keysDown && e.type == RawType::KeyDown) keysDown->push_back(e.key);
    if (pointerUps && e.type == RawType::PointerUp) pointerUps->push_back(e.position);
  }
  queue_.clear();
}

void InputSystem::QueueGamepadButton(GamepadButton b, bool down, int controller) {
  // The controller's id travels in the field that pointer events use for the pointer id.
  queue_.push_back({down ? RawType::PadDown : RawType::PadUp, KeyCode::None, controller, {0, 0}, b});
}

void InputSystem::QueueGamepadRemoved(int controller) {
  queue_.push_back({RawType::PadRemoved, KeyCode::None, controller});
}

// Recomputes one button over all controllers and flags only changes of the combined state. If two
// pads hold South, releasing the first gives no up; releasing the second does.
void InputSystem::UpdatePadButton(size_t i) {
  bool held = false;
  for (auto& [c, buttons] : padsHolding_) held = held || buttons[i];
  if (held && !padHeld_[i]) padDown_[i] = true;
  if (!held && padHeld_[i]) padUp_[i] = true;
  padHeld_[i] = held;
}

// Goes by the state already applied and queues ordinary ups, so readers see the usual release
// flags after the next OnInput. Pointers lift where they are and add no movement.
void InputSystem::QueueReleaseAll() {
  for (auto& [c, buttons] : padsHolding_)
    for (size_t i = 0; i < kPadButtons; ++i)
      if (buttons[i]) QueueGamepadButton(static_cast<GamepadButton>(i), false, c);
  for (size_t i = 0; i < kKeys; ++i)
    if (keysHeld_[i]) QueueKeyUp(static_cast<KeyCode>(i));
  for (auto& [id, p] : pointers_)
    if (p.held) QueuePointerUp(id, p.position);
}

void InputSystem::SetScreenSize(int width, int height) {
  // At least one pixel each way, even if a window reports a size of zero.
  screenSize_ = Vector2(std::max(1, width), std::max(1, height));
}

Vector2 InputSystem::ReferenceToWindow(Vector2 ref, Vector2 referenceResolution) const {
  // The point (270, 480) in a 540 x 960 reference is the middle, so a 1080 x 1920 window gives
  // (540, 960). The minimum of 1 prevents a division by zero.
  Vector2 res(std::max(1.0f, referenceResolution.x), std::max(1.0f, referenceResolution.y));
  return ref / res * screenSize_;
}

bool InputSystem::anyKeyDown() const {
  return std::any_of(keysDown_.begin(), keysDown_.end(), [](bool b) { return b; });
}

std::vector<InputSystem::Pointer> InputSystem::pointers() const {
  std::vector<Pointer> out;
  for (auto& [id, p] : pointers_) out.push_back(p);
  return out;
}

// Points into the map. OnInput erases lifted fingers, so don't keep the result past the frame.
const InputSystem::Pointer* InputSystem::FindPointer(int id) const {
  auto it = pointers_.find(id);
  return it == pointers_.end() ? nullptr : &it->second;
}

std::vector<Touch> InputSystem::touches() const {
  std::vector<Touch> out;
  for (auto& [id, p] : pointers_) {
    if (id < 1 || !(p.held || p.releasedThisFrame)) continue;
    Touch t;
    t.fingerId = id;
    t.position = p.position;
    t.deltaPosition = p.delta;
    t.pressPosition = p.pressPosition;
    // Release is tested first: a finger that touches and lifts within one frame reports Ended and
    // never Began.
    if (p.releasedThisFrame) t.phase = TouchPhase::Ended;
    else if (p.pressedThisFrame) t.phase = TouchPhase::Began;
    else if (p.delta != Vector2(0, 0)) t.phase = TouchPhase::Moved;
    else t.phase = TouchPhase::Stationary;
    out.push_back(t);
  }
  return out;
}

void InputSystem::OnInput() {
  keysDown_.fill(false);
  keysUp_.fill(false);
  padDown_.fill(false);
  padUp_.fill(false);
  frameEvents_.clear();
  // Fingers lifted last frame are gone now; the mouse stays, it still has a position.
  for (auto it = pointers_.begin(); it != pointers_.end();) {
    Pointer& p = it->second;
    // A finger released in one frame stays readable for that frame and is erased at the start of
    // the next.
    if (p.id != 0 && !p.held) {
      it = pointers_.erase(it);
      continue;
    }
    p.delta = Vector2(0, 0);
    p.pressedThisFrame = p.releasedThisFrame = false;
    ++it;
  }
  // Swap first: a source queueing from inside a callback lands in the next frame.
  std::vector<Raw> queue;
  queue.swap(queue_);
  for (const Raw& e : queue) Apply(e);
}

void InputSystem::Apply(const Raw& e) {
  switch (e.type) {
    case RawType::KeyDown: {
      auto i = static_cast<size_t>(e.key);
      // Index 0 and out-of-range codes are dropped, and so is a down for a key already held, so
      // key repeat sets no new down flag.
      if (i == 0 || i >= kKeys || keysHeld_[i]) return;
      // If the up arrives in the same batch, the down and up flags are both set while held ends up
      // false.
      keysHeld_[i] = keysDown_[i] = true;
      return;
    }
    case RawType::KeyUp: {
      auto i = static_cast<size_t>(e.key);
      if (i == 0 || i >= kKeys || !keysHeld_[i]) return;
      keysHeld_[i] = false;
      keysUp_[i] = true;
      return;
    }
    case RawType::PadDown:
    case RawType::PadUp: {
      auto i = static_cast<size_t>(e.button);
      if (i >= kPadButtons) return;
      // A controller seen for the first time gets an entry with all its buttons up.
      padsHolding_[e.pointerId][i] = e.type == RawType::PadDown;
      UpdatePadButton(i);
      return;
    }
    case RawType::PadRemoved: {
      // Must go before the updates, which would otherwise still count its buttons as held.
      padsHolding_.erase(e.pointerId);
      for (size_t i = 0; i < kPadButtons; ++i) UpdatePadButton(i);
      return;
    }
    case RawType::PointerDown: {
      if (e.pointerId < 0) return;
      Pointer& p = pointers_[e.pointerId];
      p.id = e.pointerId;
      if (p.held) {
        // A second down without an up (a lost event): treat it as a move.
        Apply({RawType::PointerMove, KeyCode::None, e.pointerId, e.position});
        return;
      }
      // If the pointer was already pressed or released this frame, the jump counts as movement:
      // pressed and lifted at (10, 10), then down at (30, 10), adds (20, 0). A new finger's
      // position is still (0, 0), so counting that would invent a jump from the corner.
      if (p.pressedThisFrame || p.releasedThisFrame) p.delta += e.position - p.position;
      p.position = p.pressPosition = e.position;
      p.held = p.pressedThisFrame = true;
      frameEvents_.push_back({PointerEventType::Down, e.pointerId, e.position});
      return;
    }
    case RawType::PointerMove: {
      auto it = pointers_.find(e.pointerId);
      if (it == pointers_.end()) {
        // The mouse exists before any button press; a finger only once it touches.
        if (e.pointerId != 0) return;
        it = pointers_.emplace(0, Pointer{}).first;
        // Starting at the event's own position makes the first delta zero.
        it->second.position = e.position;
      }
      Pointer& p = it->second;
      // A finger lifted earlier this frame still has an entry, but its late moves are ignored.
      if (!p.held && p.id != 0) return;
      p.delta += e.position - p.position;
      p.position = e.position;
      if (p.held) frameEvents_.push_back({PointerEventType::Move, e.pointerId, e.position});
      return;
    }
    case RawType::PointerUp: {
      auto it = pointers_.find(e.pointerId);
      if (it == pointers_.end() || !it->second.held) return;
      Pointer& p = it->second;
      // The lift may come at a new position, so the last stretch is added to the delta. The entry
      // stays in the map so that readers can see the release.
      p.delta += e.position - p.position;
      p.position = e.position;
      p.held = false;
      p.releasedThisFrame = true;
      frameEvents_.push_back({PointerEventType::Up, e.pointerId, e.position});
      return;
    }
  }
}

}  // namespace engine
