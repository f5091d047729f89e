// Bends a source mesh along one curve or along an interval of a spline, into `Result()`, the
// mesh its object's mesh filter (and mesh collider) show. Any change that affects the result
// (source, mode, interval, the curve or spline changing) marks the bender dirty; a dirty bender
// computes once, at the end of the frame (see MeshBendQueue), however many changes came in
// that frame. Compute() can also be called directly.
//
// Distances along the interval are metres in the spline's space; the mesh's x axis runs along
// the track, z across it and y up.
#pragma once

#include <memory>
#include <unordered_map>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/render/Mesh.h"
#include "game/track/CubicBezierCurve.h"
#include "game/track/CurveSample.h"
#include "game/track/FillingMode.h"
#include "game/track/SourceMesh.h"

class Spline;

class MeshBender : public engine::Behaviour {
 public:
  ~MeshBender() override;

  const SourceMesh& Source() const { return source; }
  void SetSource(SourceMesh value);
  FillingMode Mode() const { return mode; }
  void SetMode(FillingMode value);

  // Bend along one curve. Throws std::invalid_argument for a missing curve.
  void SetInterval(std::shared_ptr<CubicBezierCurve> value);
  // Bend along [start, end] of the spline (metres); end 0 means the spline's end. Throws
  // std::invalid_argument for a missing spline, start outside [0, Length) or, when end is not
  // 0, end outside (start, Length].
  void SetInterval(Spline* value, float start, float end);

  void Compute();

  bool IsDirty() const { return isDirty; }
  const std::shared_ptr<engine::Mesh>& Result() const { return result; }
  bool UseSpline() const { return useSpline; }
  Spline* IntervalSpline() const { return spline.Get(); }
  float IntervalStart() const { return intervalStart; }
  float IntervalEnd() const { return intervalEnd; }
  const std::shared_ptr<CubicBezierCurve>& Curve() const { return curve; }

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  friend class MeshBendQueue;
  void SetDirty();
  void OnIntervalChanged() { SetDirty(); }
  void StopListening();
  const CurveSample& SampleAt(float distance);
  void Publish();

  bool isDirty = false;
  std::shared_ptr<engine::Mesh> result;
  bool useSpline = false;
  engine::Ref<Spline> spline;
  float intervalStart = 0;
  float intervalEnd = 0;
  std::shared_ptr<CubicBezierCurve> curve;
  std::unordered_map<float, CurveSample> sampleCache;
  SourceMesh source;
  FillingMode mode = FillingMode::Once;
  bool queued_ = false;
  float lastDistance_ = 0;
  const CurveSample* lastSample_ = nullptr;
};
