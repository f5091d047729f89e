// A light. The renderer uses one directional light per view (RenderSettings::sun, else the first
// enabled directional light), shining along its transform's forward (+z), with an optional
// shadow map fitted to the camera's view up to the pipeline's shadow distance. Other light types
// are kept as data and not drawn.
#pragma once

#include "engine/core/Component.h"
#include "engine/math/Math.h"

namespace engine {

class RenderSystem;

enum class LightType { Directional, Point, Spot };
enum class LightShadows { None, Hard, Soft };

class Light : public Component {
 public:
  ~Light() override;

  LightType type = LightType::Directional;
  Color color{1, 1, 1, 1};
  float intensity = 1;
  LightShadows shadows = LightShadows::None;
  float shadowStrength = 1;     // 0: no darkening, 1: full
  float shadowBias = 0.05f;     // metres along the light
  float shadowNormalBias = 0.4f;  // shadow texels along the receiver's normal
  int cullingMask = -1;         // layers that cast shadows from this light

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class RenderSystem;
  RenderSystem* registeredWith_ = nullptr;
};

}  // namespace engine
