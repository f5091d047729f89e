/*
 * Drives a frame from registered components to the backend. OnRender advances particles and
 * pre-render hooks, then RenderFrame sizes the scene buffer, orders the cameras and runs
 * RenderView for each before the overlay is drawn. RenderView culls and sorts renderers, fits a
 * shadow map around the near part of the view, and passes the backend a ViewData that points into
 * the shared lists items_ and casters_. World bounds are cached per cullStamp_, so cameras and
 * shadow passes of one frame share them. A pool of temporary render targets ages by frameIndex_.
 */
#include "engine/render/RenderSystem.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/NullBackend.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderPipelineSettings.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Renderer.h"
#include "engine/render/Renderer2DQueue.h"
#include "engine/render/Texture2D.h"

namespace engine {

namespace {

// Registering twice has no effect. Order of registration is kept, here and on removal, because
// PickLight takes the first match and the stable sorts use it to break ties.
template <class T>
void AddUnique(std::vector<T*>& v, T* p) {
  if (std::find(v.begin(), v.end(), p) == v.end()) v.push_back(p);
}
template <class T>
void RemoveKeepOrder(std::vector<T*>& v, T* p) {
  v.erase(std::remove(v.begin(), v.end(), p), v.end());
}

// Convex volume of up to six planes, normals pointing inside.
struct PlaneSet {
  std::array<Vector4, 6> planes;
  int count = 0;
  bool Intersects(const Bounds& b) const {
    for (int i = 0; i < count; ++i) {
      const Vector4& p = planes[static_cast<size_t>(i)];
      Vector3 n(p);
      float r = glm::dot(glm::abs(n), b.extents);
      // r is the box's reach along the normal, so a box is rejected only when it lies wholly
      // behind one plane. With n = (1,0,0), w = 2, centre x = −4 and extent 1: −4 + 2 + 1 = −1,
      // outside.
      if (glm::dot(n, b.center) + p.w + r < 0) return false;
    }
    // A box near a corner of the volume may pass although it is outside; that costs a draw but
    // loses nothing. With no planes everything passes.
    return true;
  }
};

// Planes of a view-projection matrix (Gribb and Hartmann).
PlaneSet FrustumPlanes(const Matrix4& m) {
  // glm stores columns, so after transposing t[i] is row i. The planes stay unnormalised, which
  // Intersects allows: it tests only a sign, and every term scales alike.
  Matrix4 t = glm::transpose(m);
  return {{t[3] + t[0], t[3] - t[0], t[3] + t[1], t[3] - t[1], t[3] + t[2], t[3] - t[2]}, 6};
}

// Where a shadow caster can matter: the view's slice (eight corners, near then far, each
// bottom-left, bottom-right, top-left, top-right) swept back towards the light. A face of the
// slice that light crosses on its way in cannot bound that volume and is dropped; the faces
// kept give a larger volume than the exact sweep, never a smaller one.
PlaneSet ShadowVolume(const std::array<Vector3, 8>& c, const Vector3& lightDirection) {
  // Three corners of each face: near, far, bottom, top, left, right. In a corner index bit 0 means
  // right, bit 1 top, bit 2 far.
  static constexpr int kFaces[6][3] = {{0, 1, 2}, {4, 5, 6}, {0, 1, 4}, {2, 3, 6}, {0, 2, 4}, {1, 3, 5}};
  Vector3 center(0);
  for (const Vector3& p : c) center += p / 8.0f;
  PlaneSet out;
  for (const auto& f : kFaces) {
    const Vector3 a = c[f[0]];
    Vector3 n = glm::cross(c[f[1]] - a, c[f[2]] - a);
    float len = glm::length(n);
    // A face with no area has no usable normal. Written as a negation so that a NaN length is
    // skipped too.
    if (!(len > 1e-9f)) continue;
    n /= len;
    // Turning the normal towards the centre makes the winding of the corner triples irrelevant.
    if (glm::dot(n, center - a) < 0) n = -n;
    // For light going (0,−1,0) the top face's inward normal (0,−1,0) gives 1 and is dropped, so
    // casters above the slice stay in; the bottom face gives −1 and still bounds it.
    if (glm::dot(n, lightDirection) > 0) continue;
    out.planes[static_cast<size_t>(out.count++)] = Vector4(n, -glm::dot(n, a));
  }
  return out;
}

// The range test comes first because shifting by a negative count or by 32 and more is undefined.
bool InLayerMask(int mask, int layer) { return layer >= 0 && layer < 32 && (mask & (1 << layer)) != 0; }

}  // namespace

RenderSystem::RenderSystem(Runtime& runtime) : runtime_(runtime), backend_(std::make_unique<NullBackend>()) {
  runtime_.AddHook(this);
}

// Components can outlive this system, so their back pointers are cleared first. The pool drops its
// targets while the backend still exists.
RenderSystem::~RenderSystem() {
  runtime_.RemoveHook(this);
  for (Renderer* r : renderers_) r->registeredWith_ = nullptr;
  for (Camera* c : cameras_) c->registeredWith_ = nullptr;
  for (Light* l : lights_) l->registeredWith_ = nullptr;
  for (ParticleSystem* p : particleSystems_) p->registeredWith_ = nullptr;
  pool_.clear();
  backend_.reset();
}

RenderSystem* RenderSystem::Current() {
  Runtime* r = Runtime::Current();
  return r ? &r->Module<RenderSystem>() : nullptr;
}

void RenderSystem::SetBackend(std::unique_ptr<RenderBackend> backend) {
  // Null brings back the NullBackend, so backend_ can be used everywhere without a check.
  backend_ = backend ? std::move(backend) : std::make_unique<NullBackend>();
}

void RenderSystem::SetHeadlessSize(int width, int height) {
  if (auto* null = dynamic_cast<NullBackend*>(backend_.get())) null->SetOutputSize(width, height);
}

void RenderSystem::Register(Renderer* r) { AddUnique(renderers_, r); }
void RenderSystem::Unregister(Renderer* r) { RemoveKeepOrder(renderers_, r); }
void RenderSystem::Register(Camera* c) { AddUnique(cameras_, c); }
void RenderSystem::Unregister(Camera* c) { RemoveKeepOrder(cameras_, c); }
void RenderSystem::Register(Light* l) { AddUnique(lights_, l); }
void RenderSystem::Unregister(Light* l) { RemoveKeepOrder(lights_, l); }
void RenderSystem::Register(ParticleSystem* p) { AddUnique(particleSystems_, p); }
void RenderSystem::Unregister(ParticleSystem* p) { RemoveKeepOrder(particleSystems_, p); }

void RenderSystem::OnRender() {
  // Particle collision callbacks may create or destroy systems: walk a snapshot, skipping any
  // that left meanwhile.
  auto systems = particleSystems_;
  for (ParticleSystem* p : systems)
    if (std::find(particleSystems_.begin(), particleSystems_.end(), p) != particleSystems_.end())
      p->Advance(p->useUnscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime());
  // The copy keeps the loop valid if a hook changes the list. RenderFrame raises cullStamp_ only
  // afterwards, so bounds changed here are computed afresh.
  for (Renderer* r : std::vector<Renderer*>(renderers_)) r->OnPreRender();
  RenderFrame();
}

// An entry last used in frame 10 survives frame 14 and goes in frame 15, as 15 − 10 > 4. Entries
// in use are kept however old they are.
void RenderSystem::OnFrameEnd() {
  // Temporaries nobody asked for in a while go back to the GPU.
  pool_.erase(std::remove_if(pool_.begin(), pool_.end(),
                             [this](const PoolEntry& e) { return !e.inUse && frameIndex_ - e.lastUsed > 4; }),
              pool_.end());
}

// An enabled sun wins whatever its type; otherwise the earliest registered directional light is
// taken. Null leaves the view unlit and without shadows.
Light* RenderSystem::PickLight() const {
  if (Light* s = RenderSettings::sun.Get())
    if (s->isActiveAndEnabled()) return s;
  for (Light* l : lights_)
    if (l->type == LightType::Directional && l->isActiveAndEnabled()) return l;
  return nullptr;
}

const Bounds& RenderSystem::CullBounds(Renderer& r) const {
  // The cache lives in the renderer itself. Anything that moves renderers and then draws outside a
  // frame needs a new stamp, or stale bounds would be used for culling.
  if (r.cullStamp_ != cullStamp_) {
    r.cullBounds_ = r.bounds();
    r.cullStamp_ = cullStamp_;
  }
  return r.cullBounds_;
}

void RenderSystem::RenderFrame() {
  ++frameIndex_;
  ++cullStamp_;
  const float scale = RenderPipelineSettings::active()->ClampedRenderScale();
  const int outW = std::max(1, backend_->outputWidth()), outH = std::max(1, backend_->outputHeight());
  // 1920 at scale 0.75 gives 1440. The lower limit of 1 keeps a tiny or zero-sized window from
  // producing an empty buffer.
  sceneWidth_ = std::max(1, static_cast<int>(std::lround(outW * scale)));
  sceneHeight_ = std::max(1, static_cast<int>(std::lround(outH * scale)));
  inFrame_ = true;
  backend_->BeginFrame(sceneWidth_, sceneHeight_);

  std::vector<Camera*> order;
  for (Camera* c : cameras_)
    if (c->isActiveAndEnabled()) order.push_back(c);
  // Cameras with a target texture go first, so cameras drawing to the screen can show this frame's
  // contents. Equal depths keep registration order.
  std::stable_sort(order.begin(), order.end(), [](const Camera* a, const Camera* b) {
    bool ta = a->targetTexture != nullptr, tb = b->targetTexture != nullptr;
    if (ta != tb) return ta;
    return a->depth < b->depth;
  });
  for (Camera* c : order) RenderView(*c);
  backend_->EndScene();

  if (Renderer2DQueue* q = runtime_.FindModule<Renderer2DQueue>()) {
    backend_->DrawOverlay(q->Collect());
    // Cleared only after DrawOverlay, which reads the queue's lists through pointers.
    q->Clear();
  }
  backend_->EndFrame();
  inFrame_ = false;
  // Copied after EndFrame so that the counts cover the whole frame, overlay included.
  lastStats_ = backend_->stats();
}

void RenderSystem::RenderCamera(Camera& camera) {
  // Before the first frame no scene size exists yet, so the unscaled output size stands in.
  if (sceneWidth_ == 0) {
    sceneWidth_ = std::max(1, backend_->outputWidth());
    sceneHeight_ = std::max(1, backend_->outputHeight());
  }
  // Between frames things may have moved since the last culling.
  if (!inFrame_) ++cullStamp_;
  RenderView(camera);
}

// Reuses items_ and casters_ for each view, so the backend must be done with those lists when its
// RenderView returns, and this method must not be re-entered while one is being built.
void RenderSystem::RenderView(Camera& cam) {
  ViewData v;
  int outW = sceneWidth_, outH = sceneHeight_;
  if (cam.targetTexture) {
    v.target = cam.targetTexture.get();
    outW = v.target->width();
    outH = v.target->height();
  }
  // The rect holds fractions of the target: (0.5, 0, 0.5, 1) on 1280 × 720 gives x = 640, width
  // 640, height 720.
  v.x = static_cast<int>(std::lround(cam.rect.x * outW));
  v.y = static_cast<int>(std::lround(cam.rect.y * outH));
  v.width = std::max(1, static_cast<int>(std::lround(cam.rect.z * outW)));
  v.height = std::max(1, static_cast<int>(std::lround(cam.rect.w * outH)));
  v.view = cam.worldToCameraMatrix();
  v.projection = cam.projectionMatrix();
  const Transform* ct = cam.transform();
  v.cameraPosition = ct->position();
  v.clearFlags = cam.clearFlags;
  v.clearColor = cam.backgroundColor;
  v.time = Time::time();
  v.ambient = RenderSettings::ambientLight;
  v.fog = RenderSettings::fog;
  v.fogMode = RenderSettings::fogMode;
  v.fogColor = RenderSettings::fogColor;
  v.fogStart = RenderSettings::fogStartDistance;
  v.fogEnd = RenderSettings::fogEndDistance;
  v.fogDensity = RenderSettings::fogDensity;

  const Vector3 fwd = ct->forward();
  RenderContext ctx;
  ctx.cameraPosition = v.cameraPosition;
  ctx.cameraForward = fwd;
  ctx.cameraUp = ct->up();

  // Built from projection × view, the planes are in world space, as the cached bounds are.
  const PlaneSet frustum = FrustumPlanes(v.projection * v.view);
  items_.clear();
  for (Renderer* r : renderers_) {
    if (!r->isActiveAndEnabled()) continue;
    if (!InLayerMask(cam.cullingMask, r->gameObject()->layer())) continue;
    if ((r->renderingLayerMask & cam.renderingLayerMask) == 0) continue;
    const Bounds& b = CullBounds(*r);
    if (!frustum.Intersects(b)) continue;
    size_t first = items_.size();
    r->CollectDraws(ctx, items_);
    if (items_.size() == first) continue;
    r->lastVisibleFrame_ = frameIndex_;
    float depth = glm::dot(b.center - v.cameraPosition, fwd);
    // All draws of one renderer share the depth of its bounds' centre.
    for (size_t i = first; i < items_.size(); ++i) items_[i].viewDepth = depth;
  }
  // Opaque front to back grouped by shader, transparent back to front.
  std::stable_sort(items_.begin(), items_.end(), [](const DrawItem& a, const DrawItem& b) {
    if (a.queue != b.queue) return a.queue < b.queue;
    if (a.queue > 2500) return a.viewDepth > b.viewDepth;
    // Comparing addresses only groups draws by shader; the order between shaders means nothing and
    // may differ between runs. Every item needs a material, since it is dereferenced here.
    const Shader* sa = a.material->shader().get();
    const Shader* sb = b.material->shader().get();
    if (sa != sb) return sa < sb;
    return a.viewDepth < b.viewDepth;
  });
  v.items = &items_;

  casters_.clear();
  v.shadowCasters = &casters_;
  if (Light* light = PickLight()) {
    v.lightOn = true;
    v.lightDirection = glm::normalize(light->transform()->forward());
    v.lightColor = Color(light->color.r * light->intensity, light->color.g * light->intensity,
                         light->color.b * light->intensity, 1);
    const RenderPipelineSettings& rp = *RenderPipelineSettings::active();
    float shadowFar = std::min(rp.shadowDistance, cam.farClipPlane);
    if (light->shadows != LightShadows::None && shadowFar > cam.nearClipPlane && light->shadowStrength > 0) {
      // A sphere around the view's slice up to the shadow distance, so the fit does not change
      // as the camera turns; its centre snaps to shadow texels so edges do not crawl.
      std::array<Vector3, 8> corners;
      float aspect = static_cast<float>(v.width) / static_cast<float>(v.height);
      float tanHalf = std::tan(glm::radians(cam.fieldOfView) * 0.5f);
      const Vector3 up = ct->up(), right = ct->right();
      int ci = 0;
      for (float d : {cam.nearClipPlane, shadowFar}) {
        // Half the slice's height: a 60° field of view at 40 m gives 40 × tan 30° ≈ 23.1 m; an
        // orthographic view has the same height at every distance.
        float h = cam.orthographic ? cam.orthographicSize : d * tanHalf;
        float w = h * aspect;
        // Vertical outside, horizontal inside gives the corner order that ShadowVolume's face
        // table relies on.
        for (int sy = -1; sy <= 1; sy += 2)
          for (int sx = -1; sx <= 1; sx += 2) corners[ci++] = v.cameraPosition + fwd * d + right * (w * sx) + up * (h * sy);
      }
      Vector3 center(0);
      for (auto& c : corners) center += c / 8.0f;
      float radius = 0;
      for (auto& c : corners) radius = std::max(radius, glm::length(c - center));
      // Rounding up to half metres (23.2 becomes 23.5) absorbs float noise, which would otherwise
      // change the texel size and defeat the snapping.
      radius = std::ceil(radius * 2.0f) / 2.0f;

      // A nearly vertical light is almost parallel to the y axis, which then cannot serve as the
      // up vector, so z replaces it.
      const Quaternion lightRot = math::LookRotation(v.lightDirection, std::abs(v.lightDirection.y) > 0.99f ? Vector3(0, 0, 1) : Vector3(0, 1, 0));
      Matrix4 lightToWorld = glm::mat4_cast(lightRot);
      Matrix4 worldToLight = glm::transpose(lightToWorld);  // rotation only
      Vector3 lc = Vector3(worldToLight * Vector4(center, 1));
      // With radius 20 and 2048 texels, one texel covers 40 / 2048 ≈ 0.02 m. The minimum of 16
      // prevents division by zero.
      float texel = 2.0f * radius / static_cast<float>(std::max(16, rp.shadowResolution));
      // Only x and y snap; z runs along the light and does not shift the texel grid.
      lc.x = std::floor(lc.x / texel) * texel;
      lc.y = std::floor(lc.y / texel) * texel;

      // Casters: layers the camera and the light both take, inside the light's column and the
      // view's shadow volume.
      const PlaneSet shadowVolume = ShadowVolume(corners, v.lightDirection);
      RenderContext sctx = ctx;
      sctx.shadowPass = true;
      float nearT = -radius;
      for (Renderer* r : renderers_) {
        if (!r->isActiveAndEnabled() || r->shadowCastingMode == ShadowCastingMode::Off) continue;
        int layer = r->gameObject()->layer();
        if (!InLayerMask(cam.cullingMask & light->cullingMask, layer)) continue;
        if ((r->renderingLayerMask & cam.renderingLayerMask) == 0) continue;
        const Material* m = r->DrawMaterial();
        if (!m->shader()->castsShadows() || m->renderQueue() > 2500) continue;
        const Bounds& wb = CullBounds(*r);
        if (!shadowVolume.Intersects(wb)) continue;
        Bounds lb = Renderer::TransformBounds(wb, worldToLight);
        // Nothing is rejected for lying too far towards the light, since it can still shade the
        // view; nearT moves out to include it instead.
        if (lb.max().x < lc.x - radius || lb.min().x > lc.x + radius || lb.max().y < lc.y - radius ||
            lb.min().y > lc.y + radius || lb.min().z > lc.z + radius)
          continue;
        size_t first = casters_.size();
        r->CollectDraws(sctx, casters_);
        if (casters_.size() > first) nearT = std::min(nearT, lb.min().z - lc.z);
      }
      if (!casters_.empty()) {
        // GL light eye space looks along −z: flip the light's forward.
        Matrix4 lightView = glm::scale(Matrix4(1.0f), Vector3(1, 1, -1)) *
                            glm::translate(Matrix4(1.0f), -lc) * worldToLight;
        // Distances run along the light from lc, so a negative near plane is normal here. Radius
        // 20 with a caster starting 30 m upstream gives zNear = −30.5 and a range of 50.5 m.
        float zNear = nearT - 0.5f;
        Matrix4 proj = glm::ortho(-radius, radius, -radius, radius, zNear, radius);
        v.shadowsOn = true;
        v.shadowViewProjection = proj * lightView;
        v.shadowStrength = std::clamp(light->shadowStrength, 0.0f, 1.0f);
        // Dividing by the depth range turns metres into the map's 0..1 units: 0.05 m over 50.5 m
        // is about 0.001. The normal bias is given in texels and becomes metres.
        v.shadowBias = light->shadowBias / std::max(radius - zNear, 1e-3f);
        v.shadowNormalBias = light->shadowNormalBias * texel;
      }
    }
  }
  backend_->RenderView(v);
}

// Reuses a free target only if size, depth bits, format and sRGB all match. Nothing is cleared
// here, so the caller must not count on its contents.
std::shared_ptr<RenderTexture> RenderSystem::GetTemporary(int width, int height, int depthBits,
                                                          RenderTextureFormat format, bool sRGB) {
  for (PoolEntry& e : pool_) {
    RenderTexture& rt = *e.rt;
    if (!e.inUse && rt.width() == width && rt.height() == height && rt.depthBits() == depthBits &&
        rt.format() == format && rt.sRGB == sRGB) {
      e.inUse = true;
      e.lastUsed = frameIndex_;
      return e.rt;
    }
  }
  auto rt = std::make_shared<RenderTexture>(width, height, depthBits, format);
  rt->sRGB = sRGB;
  rt->temporary_ = true;
  rt->SetName("TempBuffer " + std::to_string(pool_.size()));
  pool_.push_back({rt, true, frameIndex_});
  return rt;
}

// After release the next matching GetTemporary may hand the same texture to someone else, so the
// caller must stop using it. Null matches no entry and is ignored silently.
void RenderSystem::ReleaseTemporary(const std::shared_ptr<RenderTexture>& rt) {
  for (PoolEntry& e : pool_)
    if (e.rt == rt) {
      e.inUse = false;
      e.lastUsed = frameIndex_;
      return;
    }
  if (rt) Log::Warning("RenderTexture " + rt->name() + " was released as temporary but is not from the pool");
}

bool RenderSystem::ReadScreen(Texture2D& out) { return backend_->ReadPixels(nullptr, out); }

bool RenderSystem::SaveScreenshot(const std::string& path) {
  Texture2D shot;
  if (!ReadScreen(shot)) {
    Log::Error("Screenshot " + path + ": the frame could not be read");
    return false;
  }
  return shot.SavePNG(path);
}

}  // namespace engine
