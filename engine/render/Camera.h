// A camera renders the scene objects whose layer is in its culling mask (and whose renderers
// share a bit with its rendering-layer mask) into the screen or its target texture. Every frame
// the renderer draws the enabled cameras: those with a target texture first, then by depth,
// lowest first. Render() draws this camera once, now, whether it is enabled or not.
// Screen points are in pixels of the camera's output (the window, or the target texture), origin
// at the bottom left, z in metres in front of the camera. The camera looks along its +z.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Math.h"
#include "engine/math/Ray.h"
#include "engine/render/RenderBackend.h"

namespace engine {

class RenderSystem;
class RenderTexture;

enum class CameraType { Game, Preview };
enum class CameraRenderType { Base, Overlay };

class Camera : public Component {
 public:
  ~Camera() override;

  float fieldOfView = 60;  // vertical, degrees
  float nearClipPlane = 0.3f;  // metres
  float farClipPlane = 1000;
  bool orthographic = false;
  float orthographicSize = 5;  // half the view height, metres
  CameraClearFlags clearFlags = CameraClearFlags::SolidColor;
  Color backgroundColor{0.19f, 0.30f, 0.47f, 0};
  int cullingMask = -1;  // bit n: layer n
  uint32_t renderingLayerMask = 0xFFFFFFFFu;
  float depth = 0;
  Vector4 rect{0, 0, 1, 1};  // viewport, fractions of the output
  CameraType cameraType = CameraType::Game;
  CameraRenderType renderType = CameraRenderType::Base;
  std::shared_ptr<RenderTexture> targetTexture;

  int pixelWidth() const;
  int pixelHeight() const;
  float aspect() const;

  // View matrix into GL eye space (looking along −z) and the projection.
  Matrix4 worldToCameraMatrix() const;
  Matrix4 projectionMatrix() const;

  Ray ScreenPointToRay(const Vector3& screenPoint) const;
  Vector3 WorldToScreenPoint(const Vector3& world) const;
  Vector3 ScreenToWorldPoint(const Vector3& screenPoint) const;
  Vector3 WorldToViewportPoint(const Vector3& world) const;

  void Render();

  // The first enabled camera tagged "MainCamera", or null.
  static Camera* main();
  static std::vector<Camera*> allCameras();

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class RenderSystem;
  RenderSystem* registeredWith_ = nullptr;
  // Output size (target or screen) before the viewport rect.
  void OutputSize(int& w, int& h) const;
};

}  // namespace engine
