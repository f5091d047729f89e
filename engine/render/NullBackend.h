// The backend with no pixels: tests and plain headless runs. It walks what it is given exactly
// as the GL backend does, so draw-call counts and target bookkeeping match, and draws nothing.
#pragma once

#include "engine/render/RenderBackend.h"

namespace engine {

class NullBackend final : public RenderBackend {
 public:
  explicit NullBackend(int width = 540, int height = 960) : width_(width), height_(height) {}
  const char* name() const override { return "null"; }
  bool drawsPixels() const override { return false; }
  int outputWidth() const override { return width_; }
  int outputHeight() const override { return height_; }
  void SetOutputSize(int width, int height);

  void BeginFrame(int sceneWidth, int sceneHeight) override;
  void RenderView(const ViewData& view) override;
  void EndScene() override {}
  void DrawOverlay(const std::vector<const DrawList2D*>& lists) override;
  void EndFrame() override {}
  void Blit(const Texture* source, RenderTexture* dest, const Material* material) override;
  void Copy(RenderTexture&, RenderTexture&) override {}
  bool ReadPixels(RenderTexture* source, Texture2D& into) override;
  void CreateTarget(RenderTexture&) override {}
  void ReleaseTarget(RenderTexture&) override {}

 private:
  int width_, height_;
};

}  // namespace engine
