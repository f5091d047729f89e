/*
 * Defines the process-wide ambient, fog and sun values that RenderSystem copies into each view it
 * draws.
 */
#include "engine/render/RenderSettings.h"

#include "engine/render/Light.h"

namespace engine {

Color RenderSettings::ambientLight{0.21f, 0.23f, 0.26f, 1};
bool RenderSettings::fog = false;
FogMode RenderSettings::fogMode = FogMode::Linear;
Color RenderSettings::fogColor{0.5f, 0.5f, 0.5f, 1};
float RenderSettings::fogDensity = 0.01f;
float RenderSettings::fogStartDistance = 0;
float RenderSettings::fogEndDistance = 300;
Ref<Light> RenderSettings::sun;

// Repeats the initialisers above by hand, so a changed default must be changed in both places.
void RenderSettings::Reset() {
  ambientLight = {0.21f, 0.23f, 0.26f, 1};
  fog = false;
  fogMode = FogMode::Linear;
  fogColor = {0.5f, 0.5f, 0.5f, 1};
  fogDensity = 0.01f;
  fogStartDistance = 0;
  fogEndDistance = 300;
  sun = nullptr;
}

}  // namespace engine
