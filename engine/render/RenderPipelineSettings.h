// Settings of the render pipeline: the render scale (the 3D view is drawn at renderScale × the
// window size and scaled up; the 2D overlay is always drawn at full size), multisampling and
// shadows. There is one pipeline, so `active()` is never null.
//
// A quality level sets multisampling and the shadow map together: high is the full picture,
// low is what a software rasteriser (Mesa's llvmpipe) keeps at a playable frame rate.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/core/Asset.h"

namespace engine {

enum class RenderQuality { Low, Medium, High };

class RenderPipelineSettings : public Asset {
 public:
  static RenderPipelineSettings* active();
  static void SetActive(std::shared_ptr<RenderPipelineSettings> settings);

  float renderScale = 1;       // used clamped to 0.1 .. 2
  int msaaSampleCount = 4;     // 1: off; clamped to what the GPU offers
  float shadowDistance = 40;   // metres from the camera covered by the shadow map
  int shadowResolution = 2048; // texels along each side of the shadow map

  RenderQuality quality = RenderQuality::High;

  float ClampedRenderScale() const;

  // "low", "medium", "high" (any case); anything else, the empty text included, gives nothing.
  static std::optional<RenderQuality> ParseQuality(const std::string& text);
  static const char* QualityName(RenderQuality q);
  // Sets the level and the multisampling and shadow-map size that go with it.
  void ApplyQuality(RenderQuality q);
  // The level asked for ("low", "medium", "high"; empty: chosen by the driver, low on a software
  // one, high otherwise), applied. A text that names no level is logged with `origin` (where it
  // came from) and treated as empty.
  RenderQuality ChooseQuality(const std::string& requested, bool softwareRenderer, const std::string& origin);
};

}  // namespace engine
