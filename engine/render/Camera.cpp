/*
 * Registers enabled cameras with the render system and converts points between world, viewport and
 * screen space. The conversions share the view and projection matrices, whose aspect comes from
 * OutputSize, so they depend on the target texture or the screen as it is at the call.
 */
#include "engine/data/TypeRegistry.h"
#include "engine/render/Camera.h"

#include <algorithm>

#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/RenderTexture.h"

namespace engine {

Camera::~Camera() {
  // The system lists cameras as raw pointers, so one destroyed while registered must take itself
  // out.
  if (registeredWith_) registeredWith_->Unregister(this);
}

void Camera::OnEnable() {
  if (RenderSystem* rs = RenderSystem::Current()) {
    rs->Register(this);
    registeredWith_ = rs;
  }
}

void Camera::OnDisable() {
  // Leaves the system it joined, which need not be the current one by now.
  if (registeredWith_) registeredWith_->Unregister(this);
  registeredWith_ = nullptr;
}

void Camera::OutputSize(int& w, int& h) const {
  if (targetTexture) {
    w = targetTexture->width();
    h = targetTexture->height();
    return;
  }
  RenderSystem* rs = registeredWith_ ? registeredWith_ : RenderSystem::Current();
  // With no render system at all, 540 x 960 keeps the aspect and projection defined.
  w = rs ? rs->screenWidth() : 540;
  h = rs ? rs->screenHeight() : 960;
}

int Camera::pixelWidth() const {
  int w, h;
  OutputSize(w, h);
  // An output 1080 wide with rect.z 0.5 gives 540. The minimum of 1 keeps aspect() from dividing
  // by zero.
  return std::max(1, static_cast<int>(std::lround(w * rect.z)));
}

int Camera::pixelHeight() const {
  int w, h;
  OutputSize(w, h);
  return std::max(1, static_cast<int>(std::lround(h * rect.w)));
}

float Camera::aspect() const { return static_cast<float>(pixelWidth()) / static_cast<float>(pixelHeight()); }

Matrix4 Camera::worldToCameraMatrix() const {
  const Transform* t = transform();
  // Only position and rotation go in, so the transform's scale does not distort the view.
  Matrix4 camToWorld = glm::translate(Matrix4(1.0f), t->position()) * glm::mat4_cast(t->rotation());
  // Our cameras look along +z; GL eye space looks along −z.
  return glm::scale(Matrix4(1.0f), Vector3(1, 1, -1)) * glm::inverse(camToWorld);
}

Matrix4 Camera::projectionMatrix() const {
  float a = aspect();
  // A near plane of 0 becomes 0.0001, and a far plane at or before the near one is pushed past it;
  // equal planes would divide by zero.
  float n = std::max(nearClipPlane, 1e-4f), f = std::max(farClipPlane, n + 1e-3f);
  if (orthographic) return glm::ortho(-orthographicSize * a, orthographicSize * a, -orthographicSize, orthographicSize, n, f);
  return glm::perspective(glm::radians(std::clamp(fieldOfView, 0.01f, 179.0f)), a, n, f);
}

Vector3 Camera::WorldToViewportPoint(const Vector3& world) const {
  Vector4 eye = worldToCameraMatrix() * Vector4(world, 1);
  Vector4 clip = projectionMatrix() * eye;
  // Under perspective a point level with the camera has w near 0; it maps to the viewport centre
  // instead of infinity.
  Vector3 ndc = std::abs(clip.w) > 1e-12f ? Vector3(clip) / clip.w : Vector3(0);
  return {ndc.x * 0.5f + 0.5f, ndc.y * 0.5f + 0.5f, -eye.z};
}

Vector3 Camera::WorldToScreenPoint(const Vector3& world) const {
  int w, h;
  OutputSize(w, h);
  Vector3 v = WorldToViewportPoint(world);
  // With w 1000, rect.x 0.5 and rect.z 0.5, viewport x 0.5 gives (0.5 + 0.25) * 1000 = 750.
  return {(rect.x + v.x * rect.z) * w, (rect.y + v.y * rect.w) * h, v.z};
}

Vector3 Camera::ScreenToWorldPoint(const Vector3& screenPoint) const {
  Ray r = ScreenPointToRay(screenPoint);
  // z is the distance along the camera's forward axis from the camera, not along the ray (which
  // starts on the near plane).
  const Vector3 fwd = transform()->forward();
  float along = glm::dot(r.direction, fwd);
  // For z 10 and a near plane at 0.3, 9.7 remain. Dividing by along lengthens the step for rays
  // that slant away from the forward axis.
  float rest = screenPoint.z - glm::dot(r.origin - transform()->position(), fwd);
  return r.origin + r.direction * (along > 1e-6f ? rest / along : rest);
}

Ray Camera::ScreenPointToRay(const Vector3& screenPoint) const {
  int w, h;
  OutputSize(w, h);
  // Undoes the viewport mapping of WorldToScreenPoint, then unprojects the same point on the near
  // and far planes to get the ray.
  float vx = (screenPoint.x / w - rect.x) / rect.z, vy = (screenPoint.y / h - rect.y) / rect.w;
  Matrix4 inv = glm::inverse(projectionMatrix() * worldToCameraMatrix());
  Vector4 nearP = inv * Vector4(vx * 2 - 1, vy * 2 - 1, -1, 1);
  Vector4 farP = inv * Vector4(vx * 2 - 1, vy * 2 - 1, 1, 1);
  Vector3 a = Vector3(nearP) / nearP.w, b = Vector3(farP) / farP.w;
  return Ray(a, b - a);
}

void Camera::Render() {
  if (RenderSystem* rs = registeredWith_ ? registeredWith_ : RenderSystem::Current()) rs->RenderCamera(*this);
}

Camera* Camera::main() {
  RenderSystem* rs = RenderSystem::Current();
  if (!rs) return nullptr;
  for (Camera* c : rs->cameras())
    if (c->isActiveAndEnabled() && c->CompareTag("MainCamera")) return c;
  return nullptr;
}

std::vector<Camera*> Camera::allCameras() {
  RenderSystem* rs = RenderSystem::Current();
  std::vector<Camera*> out;
  if (rs)
    for (Camera* c : rs->cameras())
      if (c->isActiveAndEnabled()) out.push_back(c);
  return out;
}


SERPENT_REGISTER(Camera) {
  RegisterEnum<CameraClearFlags>({{"Skybox", 0}, {"SolidColor", 1}, {"Depth", 2}, {"Nothing", 3}});
  RegisterEnum<CameraType>({{"Game", 0}, {"Preview", 1}});
  RegisterEnum<CameraRenderType>({{"Base", 0}, {"Overlay", 1}});
  type.Field("fieldOfView", &Camera::fieldOfView);
  type.Field("nearClipPlane", &Camera::nearClipPlane);
  type.Field("farClipPlane", &Camera::farClipPlane);
  type.Field("orthographic", &Camera::orthographic);
  type.Field("orthographicSize", &Camera::orthographicSize);
  type.Field("clearFlags", &Camera::clearFlags);
  type.Field("backgroundColor", &Camera::backgroundColor);
  type.Field("cullingMask", &Camera::cullingMask);
  // The value arrives as a signed int; the cast turns -1 into 0xFFFFFFFF, all bits set.
  type.Property<int>("renderingLayerMask", [](Camera& c, const int& v) { c.renderingLayerMask = static_cast<uint32_t>(v); });
  type.Field("depth", &Camera::depth);
  type.Field("rect", &Camera::rect);
  type.Field("cameraType", &Camera::cameraType);
  type.Field("renderType", &Camera::renderType);
  type.Field("targetTexture", &Camera::targetTexture);
}

}  // namespace engine
