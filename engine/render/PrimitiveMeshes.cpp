/*
 * Generates simple meshes in code and reads JSON mesh assets that ask for one of them or for a
 * mesh from a glTF file. Curved surfaces and planes are laid out as vertex grids and indexed by
 * StitchGrid, flat faces come from AddFace, and end caps are fans. All of these index through
 * AddTriangle, which takes the winding from a normal, so vertices must be in the mesh before their
 * triangles. Finish comes last because the bounds depend on the final vertices.
 */
#include "engine/render/PrimitiveMeshes.h"

#include <algorithm>
#include <cmath>
#include "engine/data/AssetDatabase.h"
#include "engine/data/FieldCodec.h"
#include "engine/render/GltfImporter.h"

namespace engine {

namespace {

constexpr float kPi = 3.14159265358979f;

// Front faces are the side cross(b − a, c − a) points to (see Mesh.h).
void AddTriangle(Mesh& m, int a, int b, int c, const Vector3& outward) {
  Vector3 n = glm::cross(m.vertices[static_cast<size_t>(b)] - m.vertices[static_cast<size_t>(a)],
                         m.vertices[static_cast<size_t>(c)] - m.vertices[static_cast<size_t>(a)]);
  // A negative dot product means the given order faces inwards, and swapping two corners turns it
  // round, so callers may pass either order. Just the sign counts, so `outward` need not be of
  // unit length.
  if (glm::dot(n, outward) < 0) std::swap(b, c);
  m.triangles.insert(m.triangles.end(), {a, b, c});
}

int AddVertex(Mesh& m, const Vector3& p, const Vector3& n, const Vector2& uv) {
  m.vertices.push_back(p);
  m.normals.push_back(n);
  m.uv[0].push_back(uv);
  return m.vertexCount() - 1;
}

// A rows × cols grid of vertices already in the mesh from `first`; two triangles a cell, each
// turned to face along the cell's normals.
void StitchGrid(Mesh& m, int first, int rows, int cols) {
  for (int r = 0; r + 1 < rows; ++r)
    for (int c = 0; c + 1 < cols; ++c) {
      // Vertices lie row by row: a and b are neighbours in one row, d and e in the next. With
      // first = 0 and cols = 25, cell (1, 2) has a = 27, b = 28, d = 52, e = 53.
      int a = first + r * cols + c, b = a + 1, d = a + cols, e = d + 1;
      auto n = [&](int i) { return m.normals[static_cast<size_t>(i)]; };
      Vector3 out = n(a) + n(b) + n(d) + n(e);
      // Skip the zero-area halves at the poles.
      if (glm::length(m.vertices[static_cast<size_t>(a)] - m.vertices[static_cast<size_t>(b)]) > 1e-7f)
        AddTriangle(m, a, b, e, out);
      // The halves are tested apart: a and b meet at a sphere's top pole, d and e at the bottom
      // one. Equality would not do, since sin(pi) in float is not quite zero.
      if (glm::length(m.vertices[static_cast<size_t>(d)] - m.vertices[static_cast<size_t>(e)]) > 1e-7f)
        AddTriangle(m, a, e, d, out);
    }
}

// A flat face centred at c with normal n; `up` is its top edge's direction seen from the front.
void AddFace(Mesh& m, const Vector3& c, const Vector3& n, const Vector3& up, float halfW, float halfH) {
  // n and up must be perpendicular unit vectors, or the face gets the wrong width. For n = -z and
  // up = +y, right is +x.
  Vector3 right = glm::cross(n, up);  // as a viewer looking at the front sees it
  int first = m.vertexCount();
  for (int t = 0; t < 2; ++t)
    for (int s = 0; s < 2; ++s) {
      float sx = s ? 1.0f : -1.0f, ty = t ? 1.0f : -1.0f;
      AddVertex(m, c + right * (sx * halfW) + up * (ty * halfH), n, Vector2(static_cast<float>(s), static_cast<float>(t)));
    }
  AddTriangle(m, first, first + 1, first + 3, n);
  AddTriangle(m, first, first + 3, first + 2, n);
}

std::shared_ptr<Mesh> Finish(std::shared_ptr<Mesh> m, const char* name) {
  m->SetName(name);
  m->RecalculateBounds();
  m->MarkChanged();
  return m;
}

// A ring of `segments` + 1 vertices (the last repeats the first for the texture seam).
void AddRing(Mesh& m, float y, float ringRadius, float ny, float v, int segments, float axisRadiusScale) {
  for (int j = 0; j <= segments; ++j) {
    float phi = 2 * kPi * static_cast<float>(j) / static_cast<float>(segments);
    Vector3 dir(std::cos(phi), 0, std::sin(phi));
    // The normal comes from ny and axisRadiusScale, not from the ring's radius, so a pole ring of
    // radius 0 still gets one: ny = 1 and scale 0 give +y. The tiny y term keeps the sum from
    // being zero when both are 0.
    Vector3 n = glm::normalize(dir * axisRadiusScale + Vector3(0, ny, 0) + Vector3(0, 1e-9f, 0));
    AddVertex(m, dir * ringRadius + Vector3(0, y, 0), n, Vector2(static_cast<float>(j) / static_cast<float>(segments), v));
  }
}

}  // namespace

std::shared_ptr<Mesh> PrimitiveMeshes::Box(const Vector3& size) {
  auto m = std::make_shared<Mesh>();
  Vector3 h = size * 0.5f;
  // Each face has its own four vertices, 24 in all, so the edges stay hard. The half-width goes
  // along the face's right vector: for the +x face that is +z, hence h.z before h.y.
  AddFace(*m, {h.x, 0, 0}, {1, 0, 0}, {0, 1, 0}, h.z, h.y);
  AddFace(*m, {-h.x, 0, 0}, {-1, 0, 0}, {0, 1, 0}, h.z, h.y);
  AddFace(*m, {0, 0, h.z}, {0, 0, 1}, {0, 1, 0}, h.x, h.y);
  AddFace(*m, {0, 0, -h.z}, {0, 0, -1}, {0, 1, 0}, h.x, h.y);
  AddFace(*m, {0, h.y, 0}, {0, 1, 0}, {0, 0, 1}, h.x, h.z);
  AddFace(*m, {0, -h.y, 0}, {0, -1, 0}, {0, 0, -1}, h.x, h.z);
  return Finish(m, "Box");
}

std::shared_ptr<Mesh> PrimitiveMeshes::Sphere(float radius, int segments, int rings) {
  segments = std::max(3, segments);
  rings = std::max(2, rings);
  auto m = std::make_shared<Mesh>();
  for (int i = 0; i <= rings; ++i) {
    // theta runs from the top pole to the bottom one while v falls from 1 to 0. `rings` counts
    // bands, so 16 rings and 24 segments make 17 rows of 25 vertices.
    float theta = kPi * static_cast<float>(i) / static_cast<float>(rings);
    AddRing(*m, radius * std::cos(theta), radius * std::sin(theta), std::cos(theta),
            1.0f - static_cast<float>(i) / static_cast<float>(rings), segments, std::sin(theta));
  }
  StitchGrid(*m, 0, rings + 1, segments + 1);
  return Finish(m, "Sphere");
}

std::shared_ptr<Mesh> PrimitiveMeshes::Capsule(float radius, float height, int segments, int capRings) {
  segments = std::max(3, segments);
  capRings = std::max(1, capRings);
  // `height` includes the caps, so this is the distance from the middle to a cap's centre: radius
  // 0.5 and height 2 give 0.5. A height below twice the radius gives 0, which leaves a sphere.
  float half = std::max(0.0f, height * 0.5f - radius);
  auto m = std::make_shared<Mesh>();
  int rows = 0;
  // Maps y to v: with radius 0.5 and height 2, y = 1 gives v = 1 and y = -1 gives v = 0. The
  // fallback of 1 avoids dividing by zero.
  float total = height > 0 ? std::max(height, 2 * radius) : 1;
  auto addRow = [&](float theta, float yOffset) {
    float y = radius * std::cos(theta) + yOffset;
    AddRing(*m, y, radius * std::sin(theta), std::cos(theta), 0.5f + y / total, segments, std::sin(theta));
    ++rows;
  };
  // Each cap has a row at its equator, one at +half and one at -half. The band stitched between
  // those two rows is the straight wall.
  for (int i = 0; i <= capRings; ++i) addRow(0.5f * kPi * static_cast<float>(i) / static_cast<float>(capRings), half);
  for (int i = 0; i <= capRings; ++i) addRow(0.5f * kPi * (1 + static_cast<float>(i) / static_cast<float>(capRings)), -half);
  StitchGrid(*m, 0, rows, segments + 1);
  return Finish(m, "Capsule");
}

std::shared_ptr<Mesh> PrimitiveMeshes::Cylinder(float radius, float height, int segments) {
  segments = std::max(3, segments);
  auto m = std::make_shared<Mesh>();
  float h = height * 0.5f;
  AddRing(*m, h, radius, 0, 1, segments, 1);
  AddRing(*m, -h, radius, 0, 0, segments, 1);
  StitchGrid(*m, 0, 2, segments + 1);
  // The caps repeat the rim positions with normals along the axis, which keeps the rim a hard
  // edge. They need no seam vertex, as their UVs form a disc around (0.5, 0.5).
  for (float side : {1.0f, -1.0f}) {
    Vector3 n(0, side, 0);
    int centre = AddVertex(*m, {0, side * h, 0}, n, {0.5f, 0.5f});
    int first = m->vertexCount();
    for (int j = 0; j < segments; ++j) {
      float phi = 2 * kPi * static_cast<float>(j) / static_cast<float>(segments);
      AddVertex(*m, {radius * std::cos(phi), side * h, radius * std::sin(phi)}, n,
                {0.5f + 0.5f * std::cos(phi), 0.5f + 0.5f * std::sin(phi)});
    }
    // The modulo closes the fan: with 24 segments the last triangle joins rim vertices 23 and 0.
    for (int j = 0; j < segments; ++j) AddTriangle(*m, centre, first + j, first + (j + 1) % segments, n);
  }
  return Finish(m, "Cylinder");
}

std::shared_ptr<Mesh> PrimitiveMeshes::Quad(float width, float height) {
  auto m = std::make_shared<Mesh>();
  // Faces -z with its right along +x, so a camera looking along +z sees the front.
  AddFace(*m, {0, 0, 0}, {0, 0, -1}, {0, 1, 0}, width * 0.5f, height * 0.5f);
  return Finish(m, "Quad");
}

std::shared_ptr<Mesh> PrimitiveMeshes::Plane(float width, float depth, int subdivisions) {
  subdivisions = std::max(1, subdivisions);
  auto m = std::make_shared<Mesh>();
  // Ten subdivisions need 11 vertices a side, which makes 121 vertices and 200 triangles.
  int n = subdivisions + 1;
  for (int r = 0; r < n; ++r)
    for (int c = 0; c < n; ++c) {
      float u = static_cast<float>(c) / static_cast<float>(subdivisions), v = static_cast<float>(r) / static_cast<float>(subdivisions);
      AddVertex(*m, {(u - 0.5f) * width, 0, (v - 0.5f) * depth}, {0, 1, 0}, {u, v});
    }
  StitchGrid(*m, 0, n, n);
  return Finish(m, "Plane");
}

std::shared_ptr<Mesh> PrimitiveMeshes::TubeSection(float radius, float length, int rings, int segments, bool caps) {
  // t divides by rings - 1, so one ring would divide by zero. Unlike in Sphere, `rings` counts
  // vertex rows: 5 rings make 4 bands, at z = -0.5, -0.25, 0, 0.25 and 0.5 for length 1.
  rings = std::max(2, rings);
  segments = std::max(3, segments);
  auto m = std::make_shared<Mesh>();
  for (int i = 0; i < rings; ++i) {
    float t = static_cast<float>(i) / static_cast<float>(rings - 1);
    float z = (t - 0.5f) * length;
    for (int j = 0; j <= segments; ++j) {
      float phi = 2 * kPi * static_cast<float>(j) / static_cast<float>(segments);
      Vector3 dir(std::cos(phi), std::sin(phi), 0);
      AddVertex(*m, dir * radius + Vector3(0, 0, z), dir, {static_cast<float>(j) / static_cast<float>(segments), t});
    }
  }
  StitchGrid(*m, 0, rings, segments + 1);
  if (caps)
    for (float side : {1.0f, -1.0f}) {
      Vector3 n(0, 0, side);
      int centre = AddVertex(*m, {0, 0, side * length * 0.5f}, n, {0.5f, 0.5f});
      int first = m->vertexCount();
      for (int j = 0; j < segments; ++j) {
        float phi = 2 * kPi * static_cast<float>(j) / static_cast<float>(segments);
        AddVertex(*m, {radius * std::cos(phi), radius * std::sin(phi), side * length * 0.5f}, n,
                  {0.5f + 0.5f * std::cos(phi), 0.5f + 0.5f * std::sin(phi)});
      }
      for (int j = 0; j < segments; ++j) AddTriangle(*m, centre, first + j, first + (j + 1) % segments, n);
    }
  return Finish(m, "TubeSection");
}


namespace {
// {"type": "Mesh", "primitive": "box" | "sphere" | "capsule" | "cylinder" | "quad" | "plane" |
//  "tubeSection", with the primitive's parameters by name} or {"type": "Mesh", "gltf":
//  "models/x.glb", "mesh": "Name"}. "skinned": true gives a primitive one bone-weight slot per
//  vertex, all unbound, as a skinned model comes before its bones are set up at run time.
std::shared_ptr<Asset> ReadMesh(const DataValue& root, LoadContext&) {
  std::shared_ptr<Mesh> m;
  auto num = [&](const char* key, float def) { return root.Has(key) ? root[key].AsFloat() : def; };
  auto count = [&](const char* key, int def) { return root.Has(key) ? root[key].AsInt() : def; };
  if (root.Has("gltf")) {
    AssetDatabase* db = AssetDatabase::Current();
    std::string path = AssetDatabase::NormalisePath(root["gltf"].AsString(), root.file());
    std::string file = db ? (db->root() / path).string() : path;
    std::string error;
    auto meshes = GltfImporter::TryLoadMeshes(file, error);
    if (meshes.empty()) root["gltf"].Fail(path + ": " + (error.empty() ? "has no mesh" : error));
    std::string want = root.Has("mesh") ? root["mesh"].AsString() : "";
    // Without a "mesh" key the first mesh is taken, and among equal names the first match wins.
    for (auto& candidate : meshes)
      if (want.empty() || candidate->name() == want) {
        m = candidate;
        break;
      }
    // m is used below without a check, so this relies on Fail not returning.
    if (!m) root["mesh"].Fail(path + " has no mesh named \"" + want + "\"");
  } else {
    DataValue kind = root.Required("primitive");
    const std::string k = kind.AsString();
    if (k == "box") {
      Vector3 size(1);
      if (root.Has("size")) detail::ReadFloats(root["size"], &size.x, 3, 3, "an array of 3 numbers");
      m = PrimitiveMeshes::Box(size);
    } else if (k == "sphere") {
      m = PrimitiveMeshes::Sphere(num("radius", 0.5f), count("segments", 24), count("rings", 16));
    } else if (k == "capsule") {
      m = PrimitiveMeshes::Capsule(num("radius", 0.5f), num("height", 2), count("segments", 24), count("capRings", 8));
    } else if (k == "cylinder") {
      m = PrimitiveMeshes::Cylinder(num("radius", 0.5f), num("height", 2), count("segments", 24));
    } else if (k == "quad") {
      m = PrimitiveMeshes::Quad(num("width", 1), num("height", 1));
    } else if (k == "plane") {
      m = PrimitiveMeshes::Plane(num("width", 10), num("depth", 10), count("subdivisions", 10));
    } else if (k == "tubeSection") {
      m = PrimitiveMeshes::TubeSection(num("radius", 0.5f), num("length", 1), count("rings", 5), count("segments", 16),
                                       root.Has("caps") && root["caps"].AsBool());
    } else {
      kind.Fail("unknown primitive \"" + k + "\" (box, sphere, capsule, cylinder, quad, plane, tubeSection)");
    }
  }
  if (root.Has("name")) m->SetName(root["name"].AsString());
  // Comes after the mesh is built because it needs the vertex count. Weights that came with a glTF
  // mesh are kept.
  if (root.Has("skinned") && root["skinned"].AsBool() && m->boneWeights.empty()) m->boneWeights.resize(m->vertices.size());
  return m;
}
// The constructor of the static object registers ReadMesh during static initialisation, so
// RegisterJsonType must not depend on statics of other files being constructed already.
struct RegisterMeshType {
  RegisterMeshType() { AssetDatabase::RegisterJsonType("Mesh", ReadMesh); }
} registerMeshType;
}  // namespace

}  // namespace engine
