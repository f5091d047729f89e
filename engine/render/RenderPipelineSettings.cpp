#include "engine/render/RenderPipelineSettings.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
std::shared_ptr<RenderPipelineSettings>& Active() {
  static std::shared_ptr<RenderPipelineSettings> s = [] {
    auto p = std::make_shared<RenderPipelineSettings>();
    p->SetName("RenderPipelineSettings");
    return p;
  }();
  return s;
}
}  // namespace

RenderPipelineSettings* RenderPipelineSettings::active() { return Active().get(); }

void RenderPipelineSettings::SetActive(std::shared_ptr<RenderPipelineSettings> settings) {
  if (settings) Active() = std::move(settings);
}

float RenderPipelineSettings::ClampedRenderScale() const {
  return std::isfinite(renderScale) ? std::clamp(renderScale, 0.1f, 2.0f) : 1.0f;
}

}  // namespace engine
