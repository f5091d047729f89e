/*
 * Holds the process's one active settings object and turns quality levels into concrete numbers.
 * ChooseQuality parses the requested text, falls back on the kind of driver, and hands the result
 * to ApplyQuality, which overwrites the sample count and the shadow-map size. The render scale
 * belongs to no level; it is limited only when read through ClampedRenderScale.
 */
#include "engine/render/RenderPipelineSettings.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/core/Log.h"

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
  // Ignoring null keeps active() non-null. The replaced object dies here if nobody else owns it,
  // so don't hold a raw pointer from active() across this call.
  if (settings) Active() = std::move(settings);
}

float RenderPipelineSettings::ClampedRenderScale() const {
  // std::clamp would let NaN through, because its comparisons are all false; infinity also becomes
  // 1, not 2.
  return std::isfinite(renderScale) ? std::clamp(renderScale, 0.1f, 2.0f) : 1.0f;
}

std::optional<RenderQuality> RenderPipelineSettings::ParseQuality(const std::string& text) {
  std::string t;
  // std::tolower is undefined for negative values, which a plain char can hold, hence the unsigned
  // cast.
  for (char c : text) t += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (t == "low") return RenderQuality::Low;
  if (t == "medium") return RenderQuality::Medium;
  if (t == "high") return RenderQuality::High;
  return std::nullopt;
}

const char* RenderPipelineSettings::QualityName(RenderQuality q) {
  switch (q) {
    case RenderQuality::Low: return "low";
    case RenderQuality::Medium: return "medium";
    case RenderQuality::High: return "high";
  }
  return "high";
}

void RenderPipelineSettings::ApplyQuality(RenderQuality q) {
  quality = q;
  // Resolving 4x multisampling and filling a 2048-texel shadow map are most of a software
  // rasteriser's frame; the lower levels halve both steps by step.
  switch (q) {
    case RenderQuality::Low:
      msaaSampleCount = 1;
      shadowResolution = 512;
      break;
    case RenderQuality::Medium:
      msaaSampleCount = 2;
      shadowResolution = 1024;
      break;
    case RenderQuality::High:
      msaaSampleCount = 4;
      shadowResolution = 2048;
      break;
  }
}

RenderQuality RenderPipelineSettings::ChooseQuality(const std::string& requested, bool softwareRenderer,
                                                    const std::string& origin) {
  std::optional<RenderQuality> q = ParseQuality(requested);
  if (!q && !requested.empty())
    Log::Warning(origin + ": quality '" + requested + "' is none of low, medium, high; choosing by the driver");
  // A valid request beats the driver: "HIGH" on a software renderer gives High, an empty text
  // there gives Low.
  RenderQuality chosen = q ? *q : softwareRenderer ? RenderQuality::Low : RenderQuality::High;
  ApplyQuality(chosen);
  return chosen;
}

}  // namespace engine
