/*
 * Turns two spline nodes into a table of samples and answers queries from it. The polynomial
 * getters read the nodes directly and feed ComputeSamples, which runs at construction and again
 * after a node's change event. Queries by time, distance or nearest point pick two neighbouring
 * samples and blend them with CurveSample::Lerp. The searches by time and distance need the table
 * sorted on both values, which holds because both accumulate from the start.
 */
#include "game/track/CubicBezierCurve.h"

#include <algorithm>
#include <stdexcept>

#include "game/track/TrackMath.h"

using engine::Vector2;
using engine::Vector3;
namespace math = engine::math;

CubicBezierCurve::CubicBezierCurve(std::shared_ptr<SplineNode> n1_, std::shared_ptr<SplineNode> n2_)
    : n1(std::move(n1_)), n2(std::move(n2_)) {
  // Checked before subscribing: a throwing constructor runs no destructor, so nothing would remove
  // the handlers.
  if (!n1 || !n2) throw std::invalid_argument("A curve needs two nodes");
  n1->Changed.Add(this, &CubicBezierCurve::OnNodeChanged);
  n2->Changed.Add(this, &CubicBezierCurve::OnNodeChanged);
  ComputeSamples();
}

// The nodes are shared and may outlive the curve, so their events must not keep its address.
CubicBezierCurve::~CubicBezierCurve() {
  n1->Changed.Remove(this, &CubicBezierCurve::OnNodeChanged);
  n2->Changed.Remove(this, &CubicBezierCurve::OnNodeChanged);
}

void CubicBezierCurve::OnNodeChanged() { ComputeSamples(); }

Vector3 CubicBezierCurve::GetLocation(float t) const {
  float s = 1 - t;
  const Vector3& p0 = n1->position;
  const Vector3& p1 = n1->direction;
  // direction is a point, not an offset: with the node at 10 and direction at 12, p2 lies at 8, so
  // the curve arrives heading towards 12.
  Vector3 p2 = 2.0f * n2->position - n2->direction;  // the second arm mirrored through its node
  const Vector3& p3 = n2->position;
  return s * s * s * p0 + 3 * s * s * t * p1 + 3 * s * t * t * p2 + t * t * t * p3;
}

Vector3 CubicBezierCurve::GetTangent(float t) const {
  float s = 1 - t;
  const Vector3& p0 = n1->position;
  const Vector3& p1 = n1->direction;
  Vector3 p2 = 2.0f * n2->position - n2->direction;
  const Vector3& p3 = n2->position;
  // The derivative of GetLocation with its constant factor 3 left out, since normalising removes
  // it. At t = 0 it reduces to p1 - p0, and at t = 1 to p3 - p2.
  return track::Normalize(-s * s * p0 + (3 * s * s - 2 * s) * p1 + (2 * t - 3 * t * t) * p2 + t * t * p3);
}

Vector3 CubicBezierCurve::GetUp(float t) const { return math::Lerp(n1->up, n2->up, t); }

Vector2 CubicBezierCurve::GetScale(float t) const {
  t = math::Clamp01(t);
  return n1->scale + (n2->scale - n1->scale) * t;
}

float CubicBezierCurve::GetRoll(float t) const { return math::Lerp(n1->roll, n2->roll, t); }

void CubicBezierCurve::ComputeSamples() {
  samples.clear();
  samples.reserve(STEP_COUNT + 1);
  Length = 0;
  // Starting from the curve's own first point gives the first sample a distance of exactly 0.
  Vector3 previous = GetLocation(0);
  auto add = [&](float t) {
    Vector3 location = GetLocation(t);
    Length += glm::distance(previous, location);
    samples.emplace_back(location, GetTangent(t), GetUp(t), GetScale(t), GetRoll(t), Length, t, this);
    previous = location;
  };
  // Stepped in float on purpose: the stored times are the accumulated ones, 30 of them below 1.
  for (float t = 0; t < 1; t += T_STEP) add(t);
  // The end is added as exactly 1, so the last sample's distance equals Length and both searches
  // find an entry for their largest permitted input.
  add(1);
  boundsMin_ = boundsMax_ = samples.front().location;
  for (const CurveSample& s : samples) {
    boundsMin_ = glm::min(boundsMin_, s.location);
    boundsMax_ = glm::max(boundsMax_, s.location);
  }
  // Padded so that rounding in an interpolation can never put a point outside.
  Vector3 extent = glm::max(glm::abs(boundsMin_), glm::abs(boundsMax_));
  // Grows with the largest coordinate, as float rounding does: at 100 m the pad is 1e-4 * 101,
  // about 1 cm.
  Vector3 pad(1e-4f * (1.0f + std::max({extent.x, extent.y, extent.z})));
  boundsMin_ -= pad;
  boundsMax_ += pad;
  // Raised last, so listeners that read the curve find the table, Length and box complete.
  Changed.Raise();
}

CurveSample CubicBezierCurve::GetSample(float t) const {
  // Written as a negated range so that NaN is rejected too.
  if (!(t >= 0 && t <= 1))
    throw std::out_of_range("Time must be between 0 and 1. t = " + track::FormatFloat(t));
  // The first stored sample at or after t, and the one before it.
  auto next = std::lower_bound(samples.begin(), samples.end(), t,
                               [](const CurveSample& s, float v) { return s.timeInCurve < v; });
  // Also covers t = 0, where next is the first sample and next - 1 would not exist.
  if (next->timeInCurve == t) return *next;
  const CurveSample& b = *next;
  const CurveSample& a = *(next - 1);
  return CurveSample::Lerp(a, b, (t - a.timeInCurve) / (b.timeInCurve - a.timeInCurve));
}

CurveSample CubicBezierCurve::GetSampleAtDistance(float d) const {
  if (!(d >= 0 && d <= Length))
    throw std::out_of_range("Distance must be positive and less than curve length. Length = " +
                            track::FormatFloat(Length) + ", given distance was " + track::FormatFloat(d));
  // The first stored sample at or beyond d; the distances are sorted, so a binary search finds
  // the same one a walk from the start would.
  auto it = std::lower_bound(samples.begin(), samples.end(), d,
                             [](const CurveSample& s, float v) { return s.distanceInCurve < v; });
  const CurveSample& next = *it;
  const CurveSample& previous = it == samples.begin() ? samples.front() : *(it - 1);
  // At d = 0 both are the first sample, and the test avoids 0 / 0. Otherwise previous lies
  // strictly before d, so the divisor is positive: between samples at 2.0 and 2.5, d = 2.1 gives t
  // = 0.2.
  float t = next == previous ? 0.0f
                             : (d - previous.distanceInCurve) / (next.distanceInCurve - previous.distanceInCurve);
  return CurveSample::Lerp(previous, next, t);
}

CurveSample CubicBezierCurve::GetProjectionSample(const Vector3& p) const {
  auto sq = [](const Vector3& v) { return glm::dot(v, v); };
  // Finds the nearest stored sample first (the earlier one on a tie), then projects on the segment
  // towards its closer neighbour. At either end of the table there is only one neighbour to take.
  size_t nearest = 0;
  float best = sq(samples[0].location - p);
  for (size_t i = 1; i < samples.size(); ++i) {
    float d = sq(samples[i].location - p);
    if (d < best) {
      best = d;
      nearest = i;
    }
  }
  size_t last = samples.size() - 1;
  size_t ia, ib;
  if (nearest == 0) {
    ia = 0, ib = 1;
  } else if (nearest == last) {
    ia = last - 1, ib = last;
  } else if (sq(samples[nearest - 1].location - p) < sq(samples[nearest + 1].location - p)) {
    ia = nearest - 1, ib = nearest;
  } else {
    ia = nearest, ib = nearest + 1;
  }
  const CurveSample& a = samples[ia];
  const CurveSample& b = samples[ib];
  Vector3 ab = b.location - a.location;
  float abLength = glm::length(ab);
  // The length of (p - a) projected on the segment, whichever side of a it falls.
  float t = 0;
  if (abLength > 0) {
    float abSq = glm::dot(ab, ab);
    Vector3 projected = abSq > 1e-12f ? ab * (glm::dot(p - a.location, ab) / abSq) : Vector3(0);
    t = glm::length(projected) / abLength;
  }
  return CurveSample::Lerp(a, b, t);
}
