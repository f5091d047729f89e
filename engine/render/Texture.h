// Base of everything a material can sample: CPU textures (Texture2D) and render targets
// (RenderTexture). Sizes in texels.
#pragma once

#include "engine/core/Asset.h"

namespace engine {

enum class FilterMode { Point, Bilinear };
enum class WrapMode { Repeat, Clamp };

class Texture : public Asset {
 public:
  virtual int width() const = 0;
  virtual int height() const = 0;

  FilterMode filterMode = FilterMode::Bilinear;
  WrapMode wrapMode = WrapMode::Repeat;
};

}  // namespace engine
