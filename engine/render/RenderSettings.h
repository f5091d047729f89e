// Scene-wide lighting settings: ambient light, fog and the sun. Process-wide, like the scene
// settings they stand for; a scene load may set them.
#pragma once

#include "engine/core/Ref.h"
#include "engine/math/Math.h"
#include "engine/render/RenderBackend.h"

namespace engine {

class Light;

class RenderSettings {
 public:
  static Color ambientLight;  // linear, added to every lit surface
  static bool fog;
  static FogMode fogMode;
  static Color fogColor;
  static float fogDensity;        // exponential modes, per metre
  static float fogStartDistance;  // linear mode, metres from the camera
  static float fogEndDistance;
  // The light the renderer uses; unset: the first enabled directional light.
  static Ref<Light> sun;

  // Back to the defaults (tests, fresh scenes).
  static void Reset();
};

}  // namespace engine
