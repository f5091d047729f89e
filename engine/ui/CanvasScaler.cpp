#include "engine/data/TypeRegistry.h"
#include "engine/ui/CanvasScaler.h"

#include <cmath>

namespace engine {

Vector2 CanvasScaler::defaultReferenceResolution{1080, 1920};
float CanvasScaler::defaultMatchWidthOrHeight = 0.5f;

float CanvasScaler::ComputeScaleFactor(Vector2 screen) const {
  if (uiScaleMode == ScaleMode::ConstantPixelSize) return constantScaleFactor > 0 ? constantScaleFactor : 1.0f;
  if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || screen.x <= 0 || screen.y <= 0) return 1.0f;
  // Blend in log space so a window twice as wide and half as tall keeps scale 1 at match 0.5.
  float w = std::log2(screen.x / referenceResolution.x);
  float h = std::log2(screen.y / referenceResolution.y);
  float m = math::Clamp01(matchWidthOrHeight);
  return std::exp2(w + (h - w) * m);
}

SERPENT_REGISTER(CanvasScaler) {
  RegisterEnum<CanvasScaler::ScaleMode>({{"ConstantPixelSize", 0}, {"ScaleWithScreenSize", 1}});
  type.Field("uiScaleMode", &CanvasScaler::uiScaleMode);
  type.Field("matchWidthOrHeight", &CanvasScaler::matchWidthOrHeight);
}

}  // namespace engine
