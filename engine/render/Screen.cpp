/*
 * Asks the current RenderSystem on each call; without one both sizes are 0.
 */
#include "engine/render/Screen.h"

#include "engine/render/RenderSystem.h"

namespace engine {

int Screen::width() {
  RenderSystem* rs = RenderSystem::Current();
  return rs ? rs->screenWidth() : 0;
}

int Screen::height() {
  RenderSystem* rs = RenderSystem::Current();
  return rs ? rs->screenHeight() : 0;
}

}  // namespace engine
