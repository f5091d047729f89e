// Settings of the render pipeline: the render scale (the 3D view is drawn at renderScale × the
// window size and scaled up; the 2D overlay is always drawn at full size), multisampling and
// shadows. There is one pipeline, so `active()` is never null.
#pragma once

#include <memory>

#include "engine/core/Asset.h"

namespace engine {

class RenderPipelineSettings : public Asset {
 public:
  static RenderPipelineSettings* active();
  static void SetActive(std::shared_ptr<RenderPipelineSettings> settings);

  float renderScale = 1;       // used clamped to 0.1 .. 2
  int msaaSampleCount = 4;     // 1: off; clamped to what the GPU offers
  float shadowDistance = 40;   // metres from the camera covered by the shadow map
  int shadowResolution = 2048; // texels along each side of the shadow map

  float ClampedRenderScale() const;
};

}  // namespace engine
