/*
 * Hands out hidden windows, one for each size and density setting, kept for reuse until the
 * process ends.
 */
#include "tests/support/OffscreenWindow.h"

#include <cstdlib>
#include <map>
#include <memory>
#include <tuple>

#include "engine/render/Window.h"

namespace testsupport {

engine::Window* OffscreenWindow(int width, int height, bool highDpi) {
  static std::map<std::tuple<int, int, bool>, std::unique_ptr<engine::Window>> windows;
  auto key = std::make_tuple(width, height, highDpi);
  auto it = windows.find(key);
  if (it != windows.end()) return it->second.get();
  // The final 0 keeps a driver already set in the environment.
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  auto window = std::make_unique<engine::Window>();
  engine::WindowOptions o;
  o.width = width;
  o.height = height;
  o.hidden = true;
  o.vsync = false;
  o.highDpi = highDpi;
  // A failed start is stored as null, so later calls with the same key return null without another
  // try.
  if (!window->Init(o)) window.reset();
  return (windows[key] = std::move(window)).get();
}

}  // namespace testsupport
