// CPU-side texture: RGBA8 pixels, row 0 at the bottom (GL order). The renderer uploads it when
// its version changes. Also the target of a render-target read-back.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Asset.h"
#include "engine/math/Math.h"

namespace engine {

enum class FilterMode { Point, Bilinear };
enum class WrapMode { Repeat, Clamp };

class Texture2D : public Asset {
 public:
  Texture2D() = default;
  Texture2D(int width, int height) { Resize(width, height); }

  int width() const { return width_; }
  int height() const { return height_; }
  void Resize(int width, int height);

  Color GetPixel(int x, int y) const;
  void SetPixel(int x, int y, const Color& c);
  void Fill(const Color& c);
  // 4 bytes a pixel, width * height * 4 bytes.
  std::vector<uint8_t>& pixels() { return pixels_; }
  const std::vector<uint8_t>& pixels() const { return pixels_; }

  FilterMode filterMode = FilterMode::Bilinear;
  WrapMode wrapMode = WrapMode::Repeat;
  // Single-channel textures (font atlases) keep their value in alpha, white in colour.

  void MarkChanged() { ++version_; }
  uint64_t version() const { return version_; }

 private:
  int width_ = 0, height_ = 0;
  std::vector<uint8_t> pixels_;
  uint64_t version_ = 1;
};

}  // namespace engine
