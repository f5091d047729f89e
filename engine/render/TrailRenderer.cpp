/*
 * Records where an object has been and turns those points into a ribbon mesh. OnPreRender first
 * drops expired points and then may add the current position at the back, so points_ stays ordered
 * by time; bounds and CollectDraws read that list. Age drives both width and colour, and is worked
 * out afresh at each CollectDraws because it grows even while the object rests.
 */
#include "engine/data/TypeRegistry.h"
#include "engine/render/TrailRenderer.h"

#include <algorithm>

#include "engine/core/Time.h"
#include "engine/render/LineGeometry.h"
#include "engine/render/Material.h"

namespace engine {

TrailRenderer::TrailRenderer() : mesh_(std::make_shared<Mesh>()) {
  mesh_->SetName("Trail");
  shadowCastingMode = ShadowCastingMode::Off;
}

void TrailRenderer::OnEnable() {
  Renderer::OnEnable();
  // Points recorded before a pause would draw a jump to where the object is now.
  points_.erase(std::remove_if(points_.begin(), points_.end(), [this](const Point& p) { return Time::timeAsDouble() - p.time >= time; }),
                points_.end());
}

void TrailRenderer::Clear() { points_.clear(); }

// Index 0 is the oldest point. An index out of range gives the origin, which can also be a real
// point, so check positionCount first.
Vector3 TrailRenderer::GetPosition(int index) const {
  return index >= 0 && index < positionCount() ? points_[static_cast<size_t>(index)].position : Vector3(0);
}

void TrailRenderer::OnPreRender() {
  double now = Time::timeAsDouble();
  // Runs even when emitting is off, so a stopped trail still shortens until it is gone.
  points_.erase(std::remove_if(points_.begin(), points_.end(), [&](const Point& p) { return now - p.time >= time; }),
                points_.end());
  if (!emitting) return;
  Vector3 here = transform()->position();
  if (points_.empty() || glm::length(here - points_.back().position) >= minVertexDistance) points_.push_back({here, now});
}

Bounds TrailRenderer::bounds() const {
  Bounds b{transform()->position(), Vector3(0)};
  for (const Point& p : points_) b.Encapsulate(p.position);
  // Half the greater width on every axis, since the ribbon may face any way: 0.5 with the default
  // widths.
  b.extents += Vector3(0.5f * std::max(startWidth, endWidth) * widthMultiplier);
  return b;
}

void TrailRenderer::CollectDraws(const RenderContext& context, std::vector<DrawItem>& out) {
  if (context.shadowPass && shadowCastingMode == ShadowCastingMode::Off) return;
  std::vector<Vector3> pts;
  std::vector<float> widths;
  std::vector<Color> colors;
  double now = Time::timeAsDouble();
  auto add = [&](const Vector3& p, double at) {
    // 0 is new and 1 is expired: 2 seconds old with time 5 gives 0.4, so a width of 0.6 by
    // default. The test on time avoids dividing by zero.
    float age = time > 0 ? static_cast<float>(std::clamp((now - at) / time, 0.0, 1.0)) : 1.0f;
    pts.push_back(p);
    widths.push_back(math::LerpUnclamped(startWidth, endWidth, age) * widthMultiplier);
    colors.push_back(colorGradient.Evaluate(age));
  };
  for (const Point& p : points_) add(p.position, p.time);
  if (emitting) add(transform()->position(), now);  // the ribbon reaches the object itself
  if (pts.size() < 2) return;
  LineGeometry::BuildRibbon(pts, widths, colors, context.cameraPosition, Vector3(0), *mesh_);
  out.push_back(MakeDraw(mesh_.get()));
}


SERPENT_REGISTER(TrailRenderer) {
  type.Base("Renderer");
  type.Field("time", &TrailRenderer::time);
  type.Field("minVertexDistance", &TrailRenderer::minVertexDistance);
  type.Field("startWidth", &TrailRenderer::startWidth);
  type.Field("endWidth", &TrailRenderer::endWidth);
  type.Field("widthMultiplier", &TrailRenderer::widthMultiplier);
  type.Field("emitting", &TrailRenderer::emitting);
  // Colours as a list of keys spread evenly from the newest point to the oldest.
  type.Property<std::vector<Color>>("colors", [](TrailRenderer& t, const std::vector<Color>& c) {
    std::vector<std::pair<float, Color>> keys;
    // Three colours land at 0, 0.5 and 1; a single one goes to 0, as the division would be 0 / 0.
    for (size_t i = 0; i < c.size(); ++i) keys.emplace_back(c.size() > 1 ? static_cast<float>(i) / static_cast<float>(c.size() - 1) : 0.0f, c[i]);
    t.colorGradient.SetKeys(keys);
  });
}

}  // namespace engine
