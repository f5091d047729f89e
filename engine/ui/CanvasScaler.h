// Scales a canvas so the layout authored at the reference resolution fits the window: with
// ScaleWithScreenSize the factor blends (logarithmically) between matching the width and
// matching the height. Until the project settings provide it, the reference resolution is the
// static default below (portrait 1080 x 1920, match 0.5).
#pragma once

#include "engine/core/Component.h"
#include "engine/math/Math.h"

namespace engine {

class CanvasScaler : public Component {
 public:
  enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };

  static Vector2 defaultReferenceResolution;  // pixels
  static float defaultMatchWidthOrHeight;     // 0: width, 1: height

  ScaleMode uiScaleMode = ScaleMode::ScaleWithScreenSize;
  Vector2 referenceResolution = defaultReferenceResolution;
  float matchWidthOrHeight = defaultMatchWidthOrHeight;
  float constantScaleFactor = 1;  // ConstantPixelSize only

  // Window pixels per canvas unit for a window of `screen` pixels.
  float ComputeScaleFactor(Vector2 screen) const;
};

}  // namespace engine
