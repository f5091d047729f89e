// Feeds a window's events to the input system: keys, the mouse as pointer 0, each finger as its
// own pointer (1, 2, ...), game controllers (through SDL's game controller mapping, plugged in
// and out while the game runs), window size changes; losing focus lets go of everything held, so
// a key or finger released outside the window does not stay down.
#pragma once

#include <map>

namespace engine {

class InputSystem;
class Window;

class WindowInput {
 public:
  WindowInput(Window& window, InputSystem& input);
  ~WindowInput();
  WindowInput(const WindowInput&) = delete;
  WindowInput& operator=(const WindowInput&) = delete;

 private:
  int PointerFor(long long fingerId, bool create);
  void OpenController(int deviceIndex);
  void CloseController(int instanceId);

  Window& window_;
  InputSystem& input_;
  std::map<long long, int> fingers_;
  std::map<int, void*> controllers_;  // SDL instance id -> SDL_GameController
  std::map<int, bool> triggerLeft_, triggerRight_;  // per controller: pulled past the threshold
  bool controllerSubsystem_ = false;
};

}  // namespace engine
