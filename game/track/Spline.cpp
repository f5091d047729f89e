#include "engine/data/TypeRegistry.h"
#include "game/track/SplineNodeCodec.h"
#include "game/track/Spline.h"

#include <algorithm>
#include <stdexcept>
#include <string>

using engine::Vector3;

engine::Ref<Spline> Spline::GetSpline;

namespace {
// A distance this little past a curve's end still belongs to that curve, not to the next one.
constexpr double kCurveEndSlack = 0.0001;
}  // namespace

Spline::~Spline() { StopListening(); }

void Spline::Awake() {
  if (CompareTag("MoveSpline")) GetSpline = this;
  // Nodes loaded with the object get their curves before anyone samples them.
  if (nodes.size() >= 2 && curves.empty()) RefreshCurves();
}

void Spline::OnDestroy() { StopListening(); }

void Spline::Reset() {
  nodes = {std::make_shared<SplineNode>(Vector3(5, 0, 0), Vector3(5, 0, -3)),
           std::make_shared<SplineNode>(Vector3(10, 0, 0), Vector3(10, 0, -3))};
  RefreshCurves();
}

void Spline::Listen(CubicBezierCurve& curve) { curve.Changed.Add(this, &Spline::OnCurveChanged); }

void Spline::StopListening() {
  // Curves can outlive the spline (a bender may still hold one).
  for (auto& c : curves)
    if (c) c->Changed.Remove(this, &Spline::OnCurveChanged);
}

void Spline::RefreshCurves() {
  for (size_t i = 0; i < nodes.size(); ++i)
    if (!nodes[i]) throw std::invalid_argument("Spline '" + name() + "': node " + std::to_string(i) + " is missing");
  StopListening();
  curves.clear();
  for (size_t i = 0; i + 1 < nodes.size(); ++i) {
    curves.push_back(std::make_shared<CubicBezierCurve>(nodes[i], nodes[i + 1]));
    Listen(*curves.back());
  }
  NodeListChanged.Raise();
  UpdateLength();
}

void Spline::AddNode(std::shared_ptr<SplineNode> node) {
  if (!node) throw std::invalid_argument("Spline '" + name() + "': cannot add a missing node");
  nodes.push_back(std::move(node));
  if (nodes.size() > 1) {
    curves.push_back(std::make_shared<CubicBezierCurve>(nodes[nodes.size() - 2], nodes.back()));
    Listen(*curves.back());
  }
  NodeListChanged.Raise();
  UpdateLength();
}

void Spline::OnCurveChanged() { UpdateLength(); }

void Spline::UpdateLength() {
  Length = 0;
  for (auto& c : curves) Length += c->Length;
  BuildCurveStarts();
  CurveChanged.Raise();
}

void Spline::BuildCurveStarts() const {
  curveStarts_.assign(curves.size() + 1, 0.0);
  for (size_t i = 0; i < curves.size(); ++i) curveStarts_[i + 1] = curveStarts_[i] + curves[i]->Length;
}

void Spline::RequireCurves() const {
  if (curves.empty()) throw std::logic_error("Spline '" + name() + "' has no curves");
}

CurveSample Spline::GetSampleAtDistance(float d) const {
  RequireCurves();
  if (curveStarts_.size() != curves.size() + 1) BuildCurveStarts();
  if (d > Length) d = Length;
  if (!(d >= 0)) return curves.front()->GetSampleAtDistance(d);  // negative or NaN: the curve's error
  // The walk from the start stops at the first curve whose end (plus the slack) lies beyond d.
  auto ends = curveStarts_.begin() + 1;
  auto it = std::upper_bound(ends, curveStarts_.end(), static_cast<double>(d),
                             [](double v, double end) { return v < end + kCurveEndSlack; });
  if (it == curveStarts_.end()) {
    // d is the spline's length, a rounding past the last curve's end.
    const CubicBezierCurve& last = *curves.back();
    return last.GetSampleAtDistance(last.Length);
  }
  size_t i = static_cast<size_t>(it - ends);
  const CubicBezierCurve& curve = *curves[i];
  float inCurve = std::min(static_cast<float>(static_cast<double>(d) - curveStarts_[i]), curve.Length);
  return curve.GetSampleAtDistance(inCurve);
}

CurveSample Spline::GetProjectionSample(const Vector3& p) const {
  RequireCurves();
  if (!engine::math::IsFinite(p)) return curves.front()->GetProjectionSample(p);
  // The first curve holding the nearest point wins. Each curve's box bounds how near it can
  // come; the curve with the nearest box gives a first answer, and only curves whose box is not
  // farther than the best answer so far are projected, in order. Same answer as projecting
  // every curve in order.
  thread_local std::vector<float> lowerBound;
  lowerBound.resize(curves.size());
  size_t first = 0;
  for (size_t i = 0; i < curves.size(); ++i) {
    const CubicBezierCurve& c = *curves[i];
    Vector3 outside = glm::max(glm::max(c.boundsMin() - p, p - c.boundsMax()), Vector3(0));
    lowerBound[i] = glm::dot(outside, outside);
    if (lowerBound[i] < lowerBound[first]) first = i;
  }
  auto distanceTo = [&p](const CurveSample& s) {
    Vector3 delta = s.location - p;
    return glm::dot(delta, delta);
  };
  CurveSample best = curves[first]->GetProjectionSample(p);
  float bestDistance = distanceTo(best);
  size_t bestIndex = first;
  for (size_t i = 0; i < curves.size(); ++i) {
    if (i == first || lowerBound[i] > bestDistance) continue;
    CurveSample s = curves[i]->GetProjectionSample(p);
    float d = distanceTo(s);
    if (d < bestDistance || (d == bestDistance && i < bestIndex)) {
      best = s;
      bestDistance = d;
      bestIndex = i;
    }
  }
  return best;
}

float Spline::GetProjectionWholeDistance(const Vector3& p) const {
  float total = 0;
  for (auto& c : curves) {
    CurveSample s = c->GetProjectionSample(p);
    if (s.timeInCurve < 1) return total + s.distanceInCurve;
    total += c->Length;
  }
  return total;
}

SERPENT_REGISTER(Spline) {
  type.Field("nodes", &Spline::nodes);
  type.Field("isLoop", &Spline::isLoop);
  type.Field("moveSpline", &Spline::moveSpline);
}
