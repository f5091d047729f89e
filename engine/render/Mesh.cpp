/*
 * Derives bounds and normals from a mesh's public arrays. Edits to the arrays are not tracked:
 * after changing them, recalculate what depends on them and then call MarkChanged, which Clear
 * does by itself.
 */
#include "engine/render/Mesh.h"

#include <limits>

namespace engine {

// A box with centre and extents zero that takes in (2, 0, 0) gets centre (1, 0, 0) and extents (1,
// 0, 0).
void Bounds::Encapsulate(const Vector3& p) {
  Vector3 lo = glm::min(min(), p), hi = glm::max(max(), p);
  center = (lo + hi) * 0.5f;
  extents = (hi - lo) * 0.5f;
}

bool Bounds::Contains(const Vector3& p) const {
  Vector3 lo = min(), hi = max();
  return p.x >= lo.x && p.y >= lo.y && p.z >= lo.z && p.x <= hi.x && p.y <= hi.y && p.z <= hi.z;
}

void Mesh::RecalculateBounds() {
  if (vertices.empty()) {
    bounds_ = {};
    return;
  }
  Vector3 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
  for (const Vector3& v : vertices) {
    lo = glm::min(lo, v);
    hi = glm::max(hi, v);
  }
  bounds_.center = (lo + hi) * 0.5f;
  bounds_.extents = (hi - lo) * 0.5f;
}

void Mesh::RecalculateNormals() {
  normals.assign(vertices.size(), Vector3(0));
  for (size_t i = 0; i + 2 < triangles.size(); i += 3) {
    int a = triangles[i], b = triangles[i + 1], c = triangles[i + 2];
    if (a < 0 || b < 0 || c < 0 || a >= vertexCount() || b >= vertexCount() || c >= vertexCount()) continue;
    // Left unnormalised: its length is twice the triangle's area, so larger triangles weigh more
    // in a shared vertex's normal.
    Vector3 n = glm::cross(vertices[b] - vertices[a], vertices[c] - vertices[a]);
    normals[a] += n;
    normals[b] += n;
    normals[c] += n;
  }
  for (Vector3& n : normals) {
    float len = glm::length(n);
    // Vertices without a usable triangle get straight up instead of a division by zero.
    n = len > 1e-12f ? n / len : Vector3(0, 1, 0);
  }
}

void Mesh::Clear() {
  vertices.clear();
  normals.clear();
  tangents.clear();
  for (auto& ch : uv) ch.clear();
  colors.clear();
  triangles.clear();
  boneWeights.clear();
  bindposes.clear();
  bounds_ = {};
  MarkChanged();
}

std::shared_ptr<Mesh> Mesh::Clone() const {
  auto m = std::make_shared<Mesh>();
  m->SetName(name());
  m->vertices = vertices;
  m->normals = normals;
  m->tangents = tangents;
  m->uv = uv;
  m->colors = colors;
  m->triangles = triangles;
  m->boneWeights = boneWeights;
  m->bindposes = bindposes;
  m->bounds_ = bounds_;
  // The copy keeps its own version, starting at 1.
  return m;
}

}  // namespace engine
