// CPU-side texture: RGBA8 pixels, row 0 at the bottom (GL order). The renderer uploads it when
// its version changes. Also the target of a render-target read-back (RenderTexture::ReadPixels).
// A texture loaded from an image file knows its size from the file's header and decodes the
// pixels the first time they are asked for: a headless run that never draws never decodes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/math/Math.h"
#include "engine/render/Texture.h"

namespace engine {

class Texture2D : public Texture {
 public:
  Texture2D() = default;
  Texture2D(int width, int height) { Resize(width, height); }

  int width() const override { return width_; }
  int height() const override { return height_; }
  void Resize(int width, int height);

  Color GetPixel(int x, int y) const;
  void SetPixel(int x, int y, const Color& c);
  void Fill(const Color& c);
  // 4 bytes a pixel, width * height * 4 bytes.
  std::vector<uint8_t>& pixels() { return Decoded(); }
  const std::vector<uint8_t>& pixels() const { return Decoded(); }
  // Decodes a file's pixels now; the reason when the file's data is damaged (the texture then
  // shows the missing-texture checks), else empty.
  std::string FinishLoading() override;

  // Single-channel textures (font atlases) keep their value in alpha, white in colour.

  // Images wider or taller than this are refused before decoding: a few bytes of header can
  // ask for gigabytes.
  static constexpr int kMaxSize = 8192;  // pixels
  // PNG, JPEG, TGA or BMP through stb_image. A file that is missing or unreadable logs an error
  // naming it and yields the magenta fallback (never null).
  static std::shared_ptr<Texture2D> Load(const std::string& path);
  // The same without the fallback: null, and the reason in `error`. Only the header is read
  // here; damage past it shows when the pixels are decoded.
  static std::shared_ptr<Texture2D> TryLoad(const std::string& path, std::string& error);
  // Magenta and black checks: what a missing texture looks like on screen.
  static std::shared_ptr<Texture2D> MissingTexture();
  // Writes the pixels as PNG (top row first, as image files are). False, with an error line, on
  // failure.
  bool SavePNG(const std::string& path) const;

  // Copies the pixel rectangle (x, y, width, height) of the active render target
  // (RenderTexture::active(); the last frame when none) to (destX, destY) of this texture.
  // Call Apply() afterwards, as after SetPixel, so the GPU copy follows.
  void ReadPixels(const Vector4& rect, int destX, int destY);
  void Apply() { MarkChanged(); }

  void MarkChanged() { ++version_; }
  uint64_t version() const { return version_; }

 private:
  std::vector<uint8_t>& Decoded() const;
  int width_ = 0, height_ = 0;
  mutable std::vector<uint8_t> pixels_;
  mutable std::string pendingFile_;  // an image file not decoded yet
  uint64_t version_ = 1;
};

}  // namespace engine
