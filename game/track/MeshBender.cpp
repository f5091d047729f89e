/*
 * Bends a source mesh along a curve or a stretch of a spline and shows it through the object's
 * mesh filter. The setters record new input and call SetDirty, which queues the bender, so several
 * changes in a frame cost one Compute. Compute maps each vertex's x to a distance, bends the
 * vertex with the sample SampleAt finds there, and fills the result mesh in place. useSpline tells
 * which kind of target is in force, and the bender subscribes to that target's change event.
 */
#include "engine/data/TypeRegistry.h"
#include "game/track/MeshBender.h"

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

#include "engine/core/Runtime.h"
#include "engine/render/MeshFilter.h"
#include "game/track/MeshBendQueue.h"
#include "game/track/Spline.h"
#include "game/track/TrackMath.h"

using engine::Mesh;
using engine::Vector3;

namespace {
// Far beyond any track; stops a degenerate source (a sliver repeated along a long spline) from
// asking for more vertices than a mesh can index.
constexpr size_t kMaxBentVertices = 1u << 24;
}  // namespace

MeshBender::~MeshBender() { StopListening(); }

// Publishes the still empty mesh at once; Compute later refills this same object, so the filter's
// reference stays good.
void MeshBender::Awake() {
  result = std::make_shared<Mesh>();
  result->SetName("bent mesh");
  Publish();
}

void MeshBender::OnDestroy() { StopListening(); }

// Finds the events through spline and curve, so it must run before either is replaced; afterwards
// the old subscription could no longer be reached.
void MeshBender::StopListening() {
  if (Spline* s = spline.Get()) s->CurveChanged.Remove(this, &MeshBender::OnIntervalChanged);
  if (curve) curve->Changed.Remove(this, &MeshBender::OnIntervalChanged);
}

void MeshBender::SetDirty() {
  isDirty = true;
  // One queue entry is enough until MeshBendQueue lowers the flag. Without a current runtime the
  // flag stays down, so a later call can still queue the bender.
  if (queued_) return;
  if (engine::Runtime* runtime = engine::Runtime::Current()) {
    runtime->Module<MeshBendQueue>().Add(this);
    queued_ = true;
  }
}

void MeshBender::SetSource(SourceMesh value) {
  source = std::move(value);
  SetDirty();
}

void MeshBender::SetMode(FillingMode value) {
  mode = value;
  SetDirty();
}

void MeshBender::SetInterval(std::shared_ptr<CubicBezierCurve> value) {
  // The same curve needs no work, since its changes already arrive through the subscription.
  if (!useSpline && value && value == curve) return;
  // Thrown before any member changes, so a refused call leaves the previous interval working.
  if (!value) throw std::invalid_argument("MeshBender on '" + name() + "': the curve to bend along is missing");
  StopListening();
  spline = nullptr;
  intervalStart = intervalEnd = 0;
  curve = std::move(value);
  curve->Changed.Add(this, &MeshBender::OnIntervalChanged);
  useSpline = false;
  SetDirty();
}

void MeshBender::SetInterval(Spline* value, float start, float end) {
  if (useSpline && spline.Get() == value && start == intervalStart && end == intervalEnd) return;
  const std::string where = "MeshBender on '" + name() + "': ";
  if (!value) throw std::invalid_argument(where + "the spline to bend along is missing");
  // NaN fails this test, and so does any start on a spline of length 0. With a length of 40, a
  // start of 40 is refused while an end of 40 is accepted.
  if (!(start >= 0 && start < value->Length))
    throw std::invalid_argument(where + "interval start must be at least 0 and less than the spline length " +
                                track::FormatFloat(value->Length) + ", was " + track::FormatFloat(start));
  if (end != 0 && !(end > start && end <= value->Length))
    throw std::invalid_argument(where + "interval end must be 0 (the spline's end) or more than the start " +
                                track::FormatFloat(start) + " and at most the spline length " +
                                track::FormatFloat(value->Length) + ", was " + track::FormatFloat(end));
  StopListening();
  curve = nullptr;
  spline = value;
  value->CurveChanged.Add(this, &MeshBender::OnIntervalChanged);
  intervalStart = start;
  // An end of 0 is stored as it is, so Compute resolves it against the spline's length at that
  // time and the mesh follows a spline that grows or shrinks.
  intervalEnd = end;
  useSpline = true;
  SetDirty();
}

// Returns the stored sample itself, not a copy, so the bend matrix that GetBent keeps in it is
// worked out once for all vertices at that distance. The reference must not be held past Compute,
// which clears the cache.
const CurveSample& MeshBender::SampleAt(float distance) {
  // Vertices of one cross-section come in a run with the same distance.
  if (lastSample_ && distance == lastDistance_) return *lastSample_;
  auto it = sampleCache.find(distance);
  if (it == sampleCache.end()) {
    CurveSample s = useSpline ? spline->GetSampleAtDistance(distance) : curve->GetSampleAtDistance(distance);
    it = sampleCache.emplace(distance, s).first;
  }
  lastDistance_ = distance;
  lastSample_ = &it->second;
  return it->second;
}

void MeshBender::Compute() {
  // Lowered before the checks that may throw, so a failed bender is not retried until something
  // marks it dirty again.
  isDirty = false;
  // The curve may have changed shape since the last run, so samples from then cannot be reused.
  sampleCache.clear();
  lastSample_ = nullptr;
  if (!result) result = std::make_shared<Mesh>();
  if (useSpline && !spline) throw std::runtime_error("MeshBender on '" + name() + "': its spline is gone");
  if (!useSpline && !curve) return;  // no interval yet: nothing to bend along

  const std::vector<MeshVertex>& vertices = source.vertices();
  const int vertexCount = static_cast<int>(vertices.size());
  const float minX = source.MinX();
  const float sourceLength = source.Length();
  Spline* s = spline.Get();
  const float splineLength = s ? s->Length : 0;
  const float intervalEndOrSplineEnd = intervalEnd != 0 ? intervalEnd : splineLength;

  std::vector<Vector3> positions;
  std::vector<Vector3> normals;
  std::vector<int> origin;  // source vertex of each bent vertex, for the texture coordinates
  std::vector<int> triangles;
  auto emit = [&](const MeshVertex& v, int from, float distance) {
    MeshVertex bent = SampleAt(distance).GetBent(v);
    positions.push_back(bent.position);
    normals.push_back(bent.normal);
    origin.push_back(from);
  };

  if (mode == FillingMode::Once || mode == FillingMode::StretchToInterval) {
    positions.reserve(vertices.size());
    normals.reserve(vertices.size());
    origin.reserve(vertices.size());
    for (int i = 0; i < vertexCount; ++i) {
      const MeshVertex& v = vertices[static_cast<size_t>(i)];
      float d;
      if (mode == FillingMode::Once) {
        d = v.position.x - minX;
        if (!useSpline) {
          if (d > curve->Length) d = curve->Length;
        } else {
          // With start 38 on a spline of length 40, a vertex 3 m into the source lands at 41: a
          // loop wraps it to 1, an open spline holds it at 40.
          d += intervalStart;
          if (d > splineLength) {
            if (s->isLoop && splineLength > 0) {
              while (d > splineLength) d -= splineLength;
            } else {
              d = splineLength;
            }
          }
        }
      } else {
        // The vertex's share of the source's length, from 0 to 1. With minX -2 and length 4, x = 1
        // gives 0.75, which on an interval from 10 to 30 is distance 25. A source of no length
        // goes entirely to the interval's start.
        float rate = sourceLength == 0 ? 0.0f : std::fabs(v.position.x - minX) / sourceLength;
        if (!useSpline) {
          d = std::min(curve->Length * rate, curve->Length);
        } else {
          d = intervalStart + rate * (intervalEndOrSplineEnd - intervalStart);
          if (d > splineLength) d = splineLength;
        }
      }
      emit(v, i, d);
    }
    // Each source vertex was emitted once and in order, so the source's indices fit unchanged.
    triangles = source.triangles();
  } else {  // Repeat
    // An empty source passes and gives an empty mesh; otherwise a length of 0 would divide by zero
    // below.
    if (vertexCount > 0 && !(sourceLength > 0))
      throw std::runtime_error("MeshBender on '" + name() + "': cannot repeat a source mesh of no length");
    float intervalLength = useSpline ? intervalEndOrSplineEnd - intervalStart : curve->Length;
    // Rounded down to whole copies: an interval of 10 and a source of 3 give three copies and
    // leave 1 m bare.
    int copies = vertexCount == 0 ? 0 : static_cast<int>(std::max(0.0f, std::floor(intervalLength / sourceLength)));
    // Tested in size_t and before the reserves, so an absurd count neither overflows int nor
    // allocates.
    if (static_cast<size_t>(copies) * vertices.size() > kMaxBentVertices)
      throw std::runtime_error("MeshBender on '" + name() + "': " + std::to_string(copies) + " copies of " +
                               std::to_string(vertexCount) + " vertices are too many to bend");
    positions.reserve(static_cast<size_t>(copies) * vertices.size());
    normals.reserve(positions.capacity());
    origin.reserve(positions.capacity());
    triangles.reserve(static_cast<size_t>(copies) * source.triangles().size());
    std::vector<int> bentIndex(vertices.size());
    for (int copy = 0; copy < copies; ++copy) {
      const float offset = static_cast<float>(copy) * sourceLength;
      const int firstBent = static_cast<int>(positions.size());
      bool complete = true;
      for (int i = 0; i < vertexCount; ++i) {
        const MeshVertex& v = vertices[static_cast<size_t>(i)];
        float d = v.position.x - minX + offset;
        if (!useSpline) {
          // Rounding in the offset can carry the last copy's far vertices just past Length, where
          // GetSampleAtDistance would throw.
          if (d > curve->Length) {  // left out: past the curve's end
            bentIndex[static_cast<size_t>(i)] = -1;
            complete = false;
            continue;
          }
        } else {
          d += intervalStart;
          if (splineLength > 0)
            while (d > splineLength) d -= splineLength;
        }
        bentIndex[static_cast<size_t>(i)] = static_cast<int>(positions.size());
        emit(v, i, d);
      }
      const std::vector<int>& sourceTriangles = source.triangles();
      if (complete) {
        // With 24 source vertices, index 5 becomes 29 in the second copy.
        for (int index : sourceTriangles) triangles.push_back(index + firstBent);
      } else {
        // Renumber around the vertices left out, dropping the triangles that used them.
        for (size_t t = 0; t + 2 < sourceTriangles.size(); t += 3) {
          int a = bentIndex[static_cast<size_t>(sourceTriangles[t])];
          int b = bentIndex[static_cast<size_t>(sourceTriangles[t + 1])];
          int c = bentIndex[static_cast<size_t>(sourceTriangles[t + 2])];
          if (a < 0 || b < 0 || c < 0) continue;
          triangles.insert(triangles.end(), {a, b, c});
        }
      }
    }
  }

  Mesh& m = *result;
  m.vertices = std::move(positions);
  m.normals = std::move(normals);
  m.triangles = std::move(triangles);
  // These arrays would describe earlier vertices and no longer match the new ones.
  m.tangents.clear();
  m.colors.clear();
  m.boneWeights.clear();
  m.bindposes.clear();
  const Mesh* from = source.mesh().get();
  for (int ch = 0; ch < Mesh::kUvChannels; ++ch) {
    auto& out = m.uv[static_cast<size_t>(ch)];
    out.clear();
    // A channel is copied only if it has one entry per source vertex, since origin indexes it by
    // source vertex; otherwise it stays empty.
    if (!from || static_cast<int>(from->uv[static_cast<size_t>(ch)].size()) != vertexCount) continue;
    const auto& in = from->uv[static_cast<size_t>(ch)];
    out.reserve(origin.size());
    for (int o : origin) out.push_back(in[static_cast<size_t>(o)]);
  }
  // Bounds depend on the vertices moved in above, so this has to follow them.
  m.RecalculateBounds();
  m.MarkChanged();
  // Samples point to the curve they were taken on, which may be gone by the next run.
  sampleCache.clear();
  lastSample_ = nullptr;
  Publish();
}

// The object shows and collides with the bent mesh itself, not a copy of it.
void MeshBender::Publish() {
  // Sets the mesh only where the filter shows another one, so a filter added after Awake is caught
  // at the next Compute.
  if (auto* filter = GetComponent<engine::MeshFilter>())
    if (filter->sharedMesh() != result) filter->SetSharedMesh(result);
}

SERPENT_REGISTER(MeshBender) {}
