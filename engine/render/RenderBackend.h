// What the renderer hands a backend: views (a camera's matrices, target, lighting and its sorted
// draws), the 2D overlay, and target operations (blit, copy, read-back). The CPU side (culling,
// sorting, skin matrices, shadow fitting) is done once in RenderSystem; a backend only executes.
// GLBackend draws with OpenGL 3.3; NullBackend draws nothing and counts what it would have drawn,
// so frame statistics match between the two.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/math/Math.h"
#include "engine/render/DrawList2D.h"

namespace engine {

class Mesh;
class Material;
class RenderTexture;
class Texture;
class Texture2D;

struct DrawItem {
  const Mesh* mesh = nullptr;
  const Material* material = nullptr;
  Matrix4 objectToWorld{1.0f};
  // Skin matrices (bone local-to-world × bind pose), world space; null for rigid meshes.
  const Matrix4* bones = nullptr;
  int boneCount = 0;
  int bonesPerVertex = 4;
  bool receiveShadows = true;
  int queue = 2000;
  float viewDepth = 0;  // metres along the view, for sorting
};

enum class CameraClearFlags { Skybox, SolidColor, Depth, Nothing };
enum class FogMode { Linear, Exponential, ExponentialSquared };

struct ViewData {
  RenderTexture* target = nullptr;  // null: the 3D scene buffer of the screen
  int x = 0, y = 0, width = 0, height = 0;  // viewport in the target's pixels
  Matrix4 view{1.0f}, projection{1.0f};
  Vector3 cameraPosition{0, 0, 0};
  CameraClearFlags clearFlags = CameraClearFlags::SolidColor;
  Color clearColor{0, 0, 0, 1};
  const std::vector<DrawItem>* items = nullptr;  // sorted, in draw order

  // One directional light; direction is the way the light travels (world).
  bool lightOn = false;
  Vector3 lightDirection{0, -1, 0};
  Color lightColor{1, 1, 1, 1};  // colour × intensity
  bool shadowsOn = false;
  Matrix4 shadowViewProjection{1.0f};
  float shadowStrength = 1;
  float shadowBias = 0.001f;        // depth units of the shadow map (0..1 over its range)
  float shadowNormalBias = 0.02f;   // metres along the receiver's normal
  const std::vector<DrawItem>* shadowCasters = nullptr;

  Color ambient{0.2f, 0.2f, 0.2f, 1};
  bool fog = false;
  FogMode fogMode = FogMode::Linear;
  Color fogColor{0.5f, 0.5f, 0.5f, 1};
  float fogStart = 0, fogEnd = 300, fogDensity = 0.01f;
  float time = 0;  // game seconds
};

struct FrameStats {
  int drawCalls = 0;         // every draw: scene, shadow, overlay, blit
  int shadowDrawCalls = 0;
  int overlayDrawCalls = 0;
  int triangles = 0;
  int views = 0;
  int sceneWidth = 0, sceneHeight = 0;    // 3D buffer (render scale applied)
  int outputWidth = 0, outputHeight = 0;  // window drawable
};

class RenderBackend {
 public:
  virtual ~RenderBackend() = default;
  virtual const char* name() const = 0;
  // False for the null backend: no pixels, read-backs give transparent black.
  virtual bool drawsPixels() const = 0;

  // Output (window drawable) size in pixels.
  virtual int outputWidth() const = 0;
  virtual int outputHeight() const = 0;

  // The frame: BeginFrame sizes the 3D scene buffer, views draw into it (or their targets),
  // EndScene scales it up into the output, the overlay draws over that at full size.
  virtual void BeginFrame(int sceneWidth, int sceneHeight) = 0;
  virtual void RenderView(const ViewData& view) = 0;
  virtual void EndScene() = 0;
  virtual void DrawOverlay(const std::vector<const DrawList2D*>& lists) = 0;
  virtual void EndFrame() = 0;

  virtual void Blit(const Texture* source, RenderTexture* dest, const Material* material) = 0;
  virtual void Copy(RenderTexture& source, RenderTexture& dest) = 0;
  // Null source: the last finished frame (the screen).
  virtual bool ReadPixels(RenderTexture* source, Texture2D& into) = 0;
  virtual void CreateTarget(RenderTexture& rt) = 0;
  virtual void ReleaseTarget(RenderTexture& rt) = 0;
  // Waits until the GPU has done everything issued (benchmarks).
  virtual void Finish() {}

  FrameStats& stats() { return stats_; }
  const FrameStats& stats() const { return stats_; }

 protected:
  FrameStats stats_;
};

}  // namespace engine
