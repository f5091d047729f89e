// A render target: a GPU texture cameras and blits draw into, which materials can sample. Its
// pixels live on the GPU only (the null backend has none); read them back with ReadPixels.
// Temporary targets come from a pool keyed by size and format: GetTemporary hands out a free one
// or makes one, ReleaseTemporary returns it, and targets unused for a few frames are freed.
//
// Operations go to the renderer of the current runtime (RenderSystem); without one they log an
// error and do nothing.
#pragma once

#include <memory>
#include <string>

#include "engine/render/Texture.h"

namespace engine {

class Material;
class Texture2D;

enum class RenderTextureFormat {
  ARGB32,      // 8 bits a channel
  ARGBHalf,    // 16-bit float channels
  ARGBFloat,   // 32-bit float channels
  ARGB4444,    // 4 bits a channel
  ARGB2101010  // 10 bits a colour channel, 2 bits alpha
};

class RenderTexture : public Texture {
 public:
  // depthBits: 0 (none), 16, 24 or 32; other values round up to the next of these.
  RenderTexture(int width, int height, int depthBits = 24, RenderTextureFormat format = RenderTextureFormat::ARGB32);
  ~RenderTexture() override;

  int width() const override { return width_; }
  int height() const override { return height_; }
  int depthBits() const { return depthBits_; }
  RenderTextureFormat format() const { return format_; }
  // Samples a colour (1: none). Resolved before anything samples or reads the target.
  int antiAliasing = 1;
  // Stored as sRGB, converted to linear when sampled.
  bool sRGB = false;

  // GPU storage is made on first use; Create makes it now. Release frees it (the next use makes
  // it again, with undefined contents).
  bool Create();
  void Release();
  bool IsCreated() const { return created_; }

  static std::shared_ptr<RenderTexture> GetTemporary(int width, int height, int depthBits = 0,
                                                     RenderTextureFormat format = RenderTextureFormat::ARGB32,
                                                     bool sRGB = false);
  static void ReleaseTemporary(const std::shared_ptr<RenderTexture>& rt);

  // Draws `source` over the whole of `dest` through `material` (null: a plain copy). The source
  // is bound as the material's "_MainTex". A null dest is the screen.
  static void Blit(const std::shared_ptr<Texture>& source, RenderTexture* dest, Material* material = nullptr);
  // Texel copy of the same size (sizes differing: scaled, filtered).
  static void Copy(RenderTexture& source, RenderTexture& dest);
  // The target later reads (ReadPixels) and Blit(…, nullptr) use by default: null is the screen.
  static RenderTexture* active();
  static void SetActive(RenderTexture* rt);

  // GPU texels into a CPU texture of the same size (resized to fit), row 0 at the bottom.
  // Float formats are clamped to 0..1. On the null backend the texture is cleared to transparent.
  void ReadPixels(Texture2D& into);
  std::shared_ptr<Texture2D> ToTexture2D();

  // Marked by the pool.
  bool isTemporary() const { return temporary_; }

 private:
  friend class RenderSystem;
  int width_, height_, depthBits_;
  RenderTextureFormat format_;
  bool created_ = false;
  bool temporary_ = false;
};

}  // namespace engine
