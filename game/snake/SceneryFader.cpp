/*
 * Fades the props that stand between this object and the snake's head by swapping each one's
 * material for a see-through copy. LateUpdate drives it: it calls Collect when the location
 * changes, tests each prop with SegmentNearBox and moves its alpha towards the goal. A prop at
 * alpha 1 wears its own material and one below 1 its ghost; Restore brings back the first state
 * and is also used before the list is dropped and when the component is disabled.
 */
#include "game/snake/SceneryFader.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/data/TypeRegistry.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Shader.h"
#include "game/level/LocationController.h"
#include "game/snake/SnakeController.h"
#include "game/track/Spline.h"

using engine::Vector3;

engine::Ref<SceneryFader> SceneryFader::get;

namespace {
const char* const kBaseColor = "_BaseColor";

// The root of the loaded location: the object carrying its main spline.
engine::SceneObject* LocationRoot() {
  LocationController* lc = LocationController::get.Get();
  Spline* s = lc ? lc->mainLevelSpline.Get() : nullptr;
  return s ? s->gameObject() : nullptr;
}
}  // namespace

// Clips the segment against the box one axis at a time, keeping the stretch [enter, leave] that
// lies inside all the slabs so far. From (0,0,0) to (0,0,10) with a box of z 4 to 6 and margin 1,
// the z slab is 3 to 7, so the stretch is 0.3 to 0.7 and the result is true if x and y also fit.
bool SceneryFader::SegmentNearBox(const Vector3& a, const Vector3& b, const engine::Bounds& box, float margin) {
  const Vector3 lo = box.min() - Vector3(margin), hi = box.max() + Vector3(margin);
  const Vector3 d = b - a;
  float enter = 0, leave = 1;
  for (int i = 0; i < 3; ++i) {
    // A segment that hardly moves along this axis would divide by nearly zero; it is either within
    // the slab for its whole length or misses the box.
    if (std::abs(d[i]) < 1e-9f) {
      if (a[i] < lo[i] || a[i] > hi[i]) return false;
      continue;
    }
    float t0 = (lo[i] - a[i]) / d[i], t1 = (hi[i] - a[i]) / d[i];
    if (t0 > t1) std::swap(t0, t1);
    enter = std::max(enter, t0);
    leave = std::min(leave, t1);
    if (enter > leave) return false;
  }
  return true;
}

int SceneryFader::fadedCount() const {
  return static_cast<int>(std::count_if(props_.begin(), props_.end(), [](const Prop& p) { return p.alpha < 1; }));
}

void SceneryFader::Awake() { get = this; }

void SceneryFader::Collect() {
  // Own materials are known only to this list, so they go back on the renderers before it is
  // cleared.
  for (Prop& p : props_) Restore(p);
  props_.clear();
  engine::SceneObject* root = LocationRoot();
  // Stored even when the location has no scenery group, so LateUpdate does not search again each
  // frame.
  location_ = root;
  engine::Transform* group = root ? root->transform().Find(sceneryName) : nullptr;
  if (!group) return;
  for (engine::MeshRenderer* r : group->gameObject()->GetComponentsInChildren<engine::MeshRenderer>(true))
    props_.push_back(Prop{r, r->sharedMaterial(), nullptr, nullptr, 1});
}

void SceneryFader::Restore(Prop& p) {
  engine::MeshRenderer* r = p.renderer.Get();
  // If something else has replaced the material since the fade began, that newer material is left
  // on.
  if (r && p.ghost && r->sharedMaterial() == p.ghost) r->SetSharedMaterial(p.own);
  p.alpha = 1;
}

void SceneryFader::LateUpdate() {
  engine::SceneObject* root = LocationRoot();
  if (root != location_.Get()) Collect();
  SnakeController* snake = SnakeController::get.Get();
  if (props_.empty() || !snake) return;
  const Vector3 eye = transform()->position();
  const Vector3 head = snake->transform()->position();
  // Real time: the fade is for the eye, whatever the game's time scale.
  const float faded = engine::math::Clamp01(fadedAlpha);
  // With the defaults and a 0.016 s frame, step is 0.75 * 0.016 / 0.12 = 0.1. A fadeSeconds of
  // zero or less gives 1, which finishes the fade in one frame.
  const float step = fadeSeconds > 0 ? (1 - faded) * engine::Time::unscaledDeltaTime() / fadeSeconds : 1;
  for (Prop& p : props_) {
    engine::MeshRenderer* r = p.renderer.Get();
    if (!r) continue;
    const bool inTheWay = r->isActiveAndEnabled() && SegmentNearBox(eye, head, r->bounds(), clearance);
    const float goal = inTheWay ? faded : 1;
    // Exact comparison works because the clamping below lands on the goal itself.
    if (p.alpha == goal) continue;
    if (p.alpha == 1) {
      // Starting to fade: the prop's material may have changed since it was collected.
      if (r->sharedMaterial() != p.ghost) p.own = r->sharedMaterial();
      if (!p.own) continue;  // drawn with the error material: nothing of its own to fade
      // The ghost is kept between fades and cloned again only when the prop's own material is a
      // different one.
      if (!p.ghost || p.ghostOf != p.own) {
        p.ghost = p.own->Clone();
        p.ghost->SetShader(engine::Shader::Find("LitFade"));
        p.ghost->SetRenderQueue(-1);  // the see-through queue of its shader, drawn after the opaque world
        p.ghostOf = p.own;
      }
    }
    p.alpha = goal < p.alpha ? std::max(goal, p.alpha - step) : std::min(goal, p.alpha + step);
    if (p.alpha >= 1) {
      Restore(p);
      continue;
    }
    // Starts from the own material's colour each frame, so the fade does not compound: an own
    // alpha of 0.8 at p.alpha 0.5 gives 0.4 however many frames it lasts.
    engine::Color c = p.own->GetColor(kBaseColor);
    c.a *= p.alpha;
    p.ghost->SetColor(kBaseColor, c);
    if (r->sharedMaterial() != p.ghost) r->SetSharedMaterial(p.ghost);
  }
}

// No LateUpdate would fade the props back once this is disabled, so they turn opaque at once.
void SceneryFader::OnDisable() {
  for (Prop& p : props_) Restore(p);
}

SERPENT_REGISTER(SceneryFader) {
  type.Field("sceneryName", &SceneryFader::sceneryName);
  type.Field("fadedAlpha", &SceneryFader::fadedAlpha);
  type.Field("fadeSeconds", &SceneryFader::fadeSeconds);
  type.Field("clearance", &SceneryFader::clearance);
}
