// The OpenGL 3.3 core backend (through libepoxy), drawing into a Window's context: the only
// code in the engine that talks to OpenGL. GPU copies of meshes, textures and targets are made
// on first use, refreshed when their version changes and freed once the asset is gone.
//
// Frame layout: the 3D scene renders into a multisampled buffer at render-scale size, is
// resolved and scaled up (bilinear) into the output buffer at window size, the 2D overlay draws
// over that, and the output goes to the window. Screenshots read the output buffer, so they do
// not depend on when the window swaps.
#pragma once

#include <memory>
#include <string>

#include "engine/render/RenderBackend.h"

namespace engine {

class Window;

class GLBackend final : public RenderBackend {
 public:
  // The window's context must be current. Check ok() afterwards.
  explicit GLBackend(Window& window);
  ~GLBackend() override;

  // False when the context lacks what the renderer needs (logged).
  bool ok() const;
  const char* name() const override { return "opengl"; }
  bool drawsPixels() const override { return true; }
  int outputWidth() const override;
  int outputHeight() const override;

  void BeginFrame(int sceneWidth, int sceneHeight) override;
  void RenderView(const ViewData& view) override;
  void EndScene() override;
  void DrawOverlay(const std::vector<const DrawList2D*>& lists) override;
  void EndFrame() override;
  void Blit(const Texture* source, RenderTexture* dest, const Material* material) override;
  void Copy(RenderTexture& source, RenderTexture& dest) override;
  bool ReadPixels(RenderTexture* source, Texture2D& into) override;
  void CreateTarget(RenderTexture& rt) override;
  void ReleaseTarget(RenderTexture& rt) override;
  void Finish() override;

  // Samples of the scene buffer actually in use (after the GPU's limit).
  int msaaSamples() const;

  // The driver's GL_RENDERER text, and whether it names a software rasteriser.
  const std::string& rendererName() const;
  bool softwareRenderer() const { return IsSoftwareRenderer(rendererName()); }
  // Mesa's CPU drivers: llvmpipe, softpipe, swrast (any case).
  static bool IsSoftwareRenderer(const std::string& glRenderer);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
