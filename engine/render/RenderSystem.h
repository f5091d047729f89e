// The renderer of a runtime: a RuntimeModule that hooks the frame's render step. Each frame it
// advances particle systems and trails, then draws the enabled cameras (targets first, then by
// depth) into their targets or the 3D scene buffer (render scale × output size, multisampled),
// scales that up to the output and draws the 2D overlay of Renderer2DQueue over it at full size.
//
// It does the CPU work (culling by layer, rendering layer and view frustum, sorting, skin
// matrices, shadow-map fitting) and hands the result to a backend: NullBackend by default, which
// draws nothing; the app installs a GLBackend over its window. The render-target pool and the
// render-target operations of RenderTexture live here too.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderTexture.h"

namespace engine {

class Camera;
class Light;
class ParticleCollisionWorld;
class ParticleSystem;
class Renderer;
class Texture2D;

class RenderSystem : public RuntimeModule, public FrameHook {
 public:
  explicit RenderSystem(Runtime& runtime);
  ~RenderSystem() override;

  // The render system of the current runtime (made on first use); null without a runtime.
  static RenderSystem* Current();

  void SetBackend(std::unique_ptr<RenderBackend> backend);
  RenderBackend& backend() { return *backend_; }

  // Output size of the null backend (headless runs with a --window size); the GL backend
  // follows its window.
  void SetHeadlessSize(int width, int height);
  int screenWidth() const { return backend_->outputWidth(); }
  int screenHeight() const { return backend_->outputHeight(); }

  // The frame's render step.
  void OnRender() override;
  void OnFrameEnd() override;
  // Draws one frame now (what OnRender does after advancing particles and trails).
  void RenderFrame();
  // Draws one camera now, into its target (or the scene buffer).
  void RenderCamera(Camera& camera);

  // Counts of the last frame drawn.
  const FrameStats& lastFrameStats() const { return lastStats_; }
  // The last finished frame (3D and overlay) into `out`, or as PNG.
  bool ReadScreen(Texture2D& out);
  bool SaveScreenshot(const std::string& path);

  // Particle collisions ask this world; without one particles pass through everything. The
  // physics module sets it and clears it before it goes.
  void SetParticleCollisionWorld(ParticleCollisionWorld* world) { collisionWorld_ = world; }
  ParticleCollisionWorld* particleCollisionWorld() const { return collisionWorld_; }

  long frameIndex() const { return frameIndex_; }
  const std::vector<Camera*>& cameras() const { return cameras_; }
  const std::vector<Renderer*>& renderers() const { return renderers_; }

  // Registration (components do this when enabled and disabled).
  void Register(Renderer* r);
  void Unregister(Renderer* r);
  void Register(Camera* c);
  void Unregister(Camera* c);
  void Register(Light* l);
  void Unregister(Light* l);
  void Register(ParticleSystem* p);
  void Unregister(ParticleSystem* p);

  // Render targets (see RenderTexture).
  std::shared_ptr<RenderTexture> GetTemporary(int width, int height, int depthBits, RenderTextureFormat format,
                                               bool sRGB);
  void ReleaseTemporary(const std::shared_ptr<RenderTexture>& rt);
  RenderTexture* activeTarget() const { return activeTarget_; }
  void SetActiveTarget(RenderTexture* rt) { activeTarget_ = rt; }

 private:
  void RenderView(Camera& camera);
  Light* PickLight() const;
  // The renderer's world bounds, computed once per culling stamp.
  const Bounds& CullBounds(Renderer& r) const;

  Runtime& runtime_;
  std::unique_ptr<RenderBackend> backend_;
  std::vector<Renderer*> renderers_;
  std::vector<Camera*> cameras_;
  std::vector<Light*> lights_;
  std::vector<ParticleSystem*> particleSystems_;
  ParticleCollisionWorld* collisionWorld_ = nullptr;
  std::vector<DrawItem> items_, casters_;
  FrameStats lastStats_;
  long frameIndex_ = 0;
  // Grows for each frame and for each camera drawn on its own between frames.
  long cullStamp_ = 0;
  bool inFrame_ = false;
  int sceneWidth_ = 0, sceneHeight_ = 0;

  struct PoolEntry {
    std::shared_ptr<RenderTexture> rt;
    bool inUse = false;
    long lastUsed = 0;
  };
  std::vector<PoolEntry> pool_;
  RenderTexture* activeTarget_ = nullptr;
};

}  // namespace engine
