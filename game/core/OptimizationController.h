// Lowers the 3D render scale at start (0.85 of the window's resolution) and lets a slider
// change it. The UI keeps its full resolution whatever the scale.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace engine {
class RenderPipelineSettings;
class Slider;
class Text;
}  // namespace engine

class OptimizationController : public engine::Behaviour {
 public:
  engine::Ref<engine::Slider> scaleSlider;
  engine::Ref<engine::Text> scaleText;
  // The active render-pipeline settings, taken at start.
  engine::RenderPipelineSettings* urpAsset = nullptr;

  void ChangeSlider(float val);

 protected:
  void Start() override;
};
