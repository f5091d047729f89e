// The track: a chain of cubic Bézier curves through nodes, in the space of its object. Answers
// samples by distance along its whole length and by projection of a point; every user of the
// track (snake, camera, finish, road) reads it through CurveSample.
//
// Callers edit `nodes` and then call RefreshCurves (or use AddNode). A node edited through its
// setters updates its curves and the length at once.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "game/track/CubicBezierCurve.h"
#include "game/track/CurveSample.h"
#include "game/track/SplineNode.h"

class Spline : public engine::Behaviour {
 public:
  ~Spline() override;

  std::vector<std::shared_ptr<SplineNode>> nodes;
  std::vector<std::shared_ptr<CubicBezierCurve>> curves;  // curves[i] joins nodes[i] and nodes[i + 1]
  float Length = 0;                                       // metres, the sum of the curve lengths
  bool isLoop = false;
  bool moveSpline = false;
  // The spline whose object is tagged "MoveSpline", set when it is created.
  static engine::Ref<Spline> GetSpline;
  engine::Event<> NodeListChanged;
  engine::Event<> CurveChanged;  // after Length has been recomputed

  // The two nodes a fresh spline starts with when made by hand.
  void Reset();
  void RefreshCurves();
  void AddNode(std::shared_ptr<SplineNode> node);

  // d in metres from the start; above Length gives the end sample. A negative distance throws
  // the first curve's std::out_of_range.
  CurveSample GetSampleAtDistance(float d) const;
  // The nearest point over all curves; its distanceInCurve is within its own curve.
  CurveSample GetProjectionSample(const engine::Vector3& p) const;
  // Distance from the start of the spline to the projection of p (metres).
  float GetProjectionWholeDistance(const engine::Vector3& p) const;
  const std::vector<std::shared_ptr<CubicBezierCurve>>& GetCurves() const { return curves; }

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  void Listen(CubicBezierCurve& curve);
  void StopListening();
  void OnCurveChanged();
  void UpdateLength();
  void RequireCurves() const;

  // curveStarts_[i]: distance at which curves[i] begins, summed in double so that a search
  // over it lands on the curve the walk from the start would reach.
  mutable std::vector<double> curveStarts_;
  void BuildCurveStarts() const;
};
