/*
 * Builds road meshes by sweeping a curbed cross-section along an axis, and writes a set of them as
 * glTF. Strips cuts a profile into flat bands, and Loft joins two rings of those bands with quads.
 * BendableRoad sweeps one profile along x from 0 to 1, while FixedRoad runs along z and blends
 * between two profiles. Both leave the ends open. WriteGltf packs the finished meshes into a
 * single binary buffer, mirrored in x, and describes it in JSON.
 */
#include "tools/levelgen/RoadMesh.h"

#include <charconv>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace levelgen {

namespace {

// One flat band of a cross-section, from a to b in (across, up), facing `normal`.
struct Strip {
  Vector2 a, b;
  // Only tells Loft which side is the front; the stored normal comes from the quad itself, so
  // tapering walls are lit at their true slant.
  Vector2 normal;
};

// Returns the same bands in the same order for every profile, because Loft pairs two rings by
// index. With halfWidth 2, wallWidth 0.25, wallHeight 0.3, thickness 0.5 and surface 0, the walls
// rise to 0.3, the underside lies at -0.5 and the outer faces stand at -2.25 and 2.25.
std::vector<Strip> Strips(const Profile& p) {
  const float h = p.halfWidth, w = p.wallWidth, top = p.surface + p.wallHeight, base = p.surface - p.thickness;
  const float s = p.surface;
  return {
      {{-h, s}, {h, s}, {0, 1}},                  // floor
      {{-h, s}, {-h, top}, {1, 0}},               // left wall, inner face
      {{-h - w, top}, {-h, top}, {0, 1}},         // left wall, top
      {{-h - w, base}, {-h - w, top}, {-1, 0}},   // left wall, outer face
      {{h, s}, {h, top}, {-1, 0}},                // right wall, inner face
      {{h, top}, {h + w, top}, {0, 1}},           // right wall, top
      {{h + w, base}, {h + w, top}, {1, 0}},      // right wall, outer face
      {{-h - w, base}, {h + w, base}, {0, -1}},   // underside
  };
}

// Quads between two rings of the same strips; `place` maps (across, up, along) to the mesh.
template <class Place>
void Loft(MeshData& m, const std::vector<Strip>& ringA, const std::vector<Strip>& ringB, float alongA, float alongB,
          float vA, float vB, Place place, const std::vector<Vector3>& nominal) {
  for (size_t i = 0; i < ringA.size(); ++i) {
    Vector3 p00 = place(ringA[i].a, alongA), p01 = place(ringA[i].b, alongA);
    Vector3 p10 = place(ringB[i].a, alongB), p11 = place(ringB[i].b, alongB);
    Vector3 n = glm::cross(p01 - p00, p10 - p00);
    // The order of a and b, and the axes `place` picks, may turn the cross product inward.
    // Comparing it with the nominal normal settles both the stored normal and the winding, so
    // callers need not care.
    bool flip = glm::dot(n, nominal[i]) < 0;
    // A band without area, such as a wall of height 0, has a zero cross product, and normalizing
    // that would give NaN.
    if (glm::length(n) < 1e-9f) n = nominal[i];
    n = glm::normalize(flip ? -n : n);
    uint32_t base = static_cast<uint32_t>(m.positions.size());
    // Each quad gets four vertices of its own; sharing them would smooth the shading over the
    // curb's sharp edges.
    for (const Vector3& q : {p00, p01, p10, p11}) {
      m.positions.push_back(q);
      m.normals.push_back(n);
    }
    // Across -2.5 to 2.5 maps to u 0 to 1, so -1.25 gives 0.25. Upright faces have one u for both
    // edges.
    float u0 = (ringA[i].a.x + 2.5f) / 5.0f, u1 = (ringA[i].b.x + 2.5f) / 5.0f;
    m.uvs.insert(m.uvs.end(), {{u0, vA}, {u1, vA}, {u0, vB}, {u1, vB}});
    if (!flip)
      m.indices.insert(m.indices.end(), {base, base + 1, base + 2, base + 1, base + 3, base + 2});
    else
      m.indices.insert(m.indices.end(), {base, base + 2, base + 1, base + 1, base + 2, base + 3});
  }
}

Profile Blend(const Profile& a, const Profile& b, float t) {
  auto mix = [t](float x, float y) { return x + (y - x) * t; };
  return {mix(a.halfWidth, b.halfWidth), mix(a.wallHeight, b.wallHeight), mix(a.wallWidth, b.wallWidth),
          mix(a.thickness, b.thickness), mix(a.surface, b.surface)};
}

template <class T>
void Append(std::vector<unsigned char>& buf, const T& value) {
  // The size of T decides how many bytes go out, so values must already have the accessor's type:
  // a double slipping in would shift everything after it. Bytes keep the host's order, and glTF
  // expects little-endian.
  unsigned char bytes[sizeof(T)];
  std::memcpy(bytes, &value, sizeof(T));
  buf.insert(buf.end(), bytes, bytes + sizeof(T));
}

// The shortest text that reads back as exactly this float: accessor bounds must equal the
// stored floats, and a double's digits (or seven significant ones) may not.
std::string FloatText(float v) {
  char buf[32];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  // to_chars writes no terminating zero, so the end pointer bounds the text.
  return std::string(buf, end);
}

}  // namespace

MeshData BendableRoad(const std::string& name, const Profile& profile, int rings) {
  MeshData m;
  m.name = name;
  std::vector<Strip> strips = Strips(profile);
  std::vector<Vector3> nominal;
  for (const Strip& s : strips) nominal.push_back(Vector3(0, s.normal.y, s.normal.x));
  auto place = [](Vector2 q, float along) { return Vector3(along, q.y, q.x); };
  // Five rings give four segments, each 0.25 long. Fewer than two rings give an empty mesh, and
  // the division by rings - 1 is never reached.
  for (int r = 0; r + 1 < rings; ++r) {
    float x0 = static_cast<float>(r) / static_cast<float>(rings - 1);
    float x1 = static_cast<float>(r + 1) / static_cast<float>(rings - 1);
    // The texture repeats about every 2 m of a 100 m piece.
    Loft(m, strips, strips, x0, x1, x0 * 50.0f, x1 * 50.0f, place, nominal);
  }
  return m;
}

MeshData FixedRoad(const std::string& name, const Profile& from, const Profile& to, float z0, float z1, int rings) {
  MeshData m;
  m.name = name;
  auto place = [](Vector2 q, float along) { return Vector3(q.x, q.y, along); };
  for (int r = 0; r + 1 < rings; ++r) {
    float t0 = static_cast<float>(r) / static_cast<float>(rings - 1);
    float t1 = static_cast<float>(r + 1) / static_cast<float>(rings - 1);
    // Neighbouring segments blend at the same t where they meet, so no gap opens. Half way from
    // halfWidth 3 to 2, both use 2.5.
    std::vector<Strip> a = Strips(Blend(from, to, t0)), b = Strips(Blend(from, to, t1));
    std::vector<Vector3> nominal;
    for (const Strip& s : a) nominal.push_back(Vector3(s.normal.x, s.normal.y, 0));
    float za = z0 + (z1 - z0) * t0, zb = z0 + (z1 - z0) * t1;
    Loft(m, a, b, za, zb, za * 0.5f, zb * 0.5f, place, nominal);
  }
  return m;
}

void WriteGltf(const std::string& path, const std::vector<MeshData>& meshes) {
  std::vector<unsigned char> buf;
  std::ostringstream views, accessors, meshList, nodes;
  int view = 0;
  // Call it once the bytes are in the buffer, since the length is taken from the buffer's growth.
  // The returned index is the view's place in the JSON array, so views must be listed in call
  // order.
  auto addView = [&](size_t offset, size_t length, bool indices) {
    if (view) views << ",";
    views << "{\"buffer\":0,\"byteOffset\":" << offset << ",\"byteLength\":" << length
          << ",\"target\":" << (indices ? 34963 : 34962) << "}";
    return view++;
  };
  int accessor = 0;
  auto addAccessor = [&](int v, int componentType, size_t count, const char* type, const std::string& extra) {
    if (accessor) accessors << ",";
    accessors << "{\"bufferView\":" << v << ",\"componentType\":" << componentType << ",\"count\":" << count
              << ",\"type\":\"" << type << "\"" << extra << "}";
    return accessor++;
  };
  for (size_t mi = 0; mi < meshes.size(); ++mi) {
    const MeshData& m = meshes[mi];
    Vector3 lo(1e30f), hi(-1e30f);
    size_t posOffset = buf.size();
    for (const Vector3& p : m.positions) {
      // Bounds are taken from the mirrored point, as they must match what is stored: x from 1 to 3
      // becomes -3 to -1.
      Vector3 q(-p.x, p.y, p.z);
      lo = glm::min(lo, q);
      hi = glm::max(hi, q);
      Append(buf, q.x), Append(buf, q.y), Append(buf, q.z);
    }
    int pos = addAccessor(addView(posOffset, buf.size() - posOffset, false), 5126, m.positions.size(), "VEC3",
                          ",\"min\":[" + FloatText(lo.x) + "," + FloatText(lo.y) + "," + FloatText(lo.z) + "],\"max\":[" +
                              FloatText(hi.x) + "," + FloatText(hi.y) + "," + FloatText(hi.z) + "]");
    size_t nrmOffset = buf.size();
    for (const Vector3& n : m.normals) Append(buf, -n.x), Append(buf, n.y), Append(buf, n.z);
    int nrm = addAccessor(addView(nrmOffset, buf.size() - nrmOffset, false), 5126, m.normals.size(), "VEC3", "");
    size_t uvOffset = buf.size();
    // glTF counts v from the top of the image, so 0.25 is stored as 0.75.
    for (const Vector2& uv : m.uvs) Append(buf, uv.x), Append(buf, 1.0f - uv.y);
    int uv = addAccessor(addView(uvOffset, buf.size() - uvOffset, false), 5126, m.uvs.size(), "VEC2", "");
    size_t idxOffset = buf.size();
    // Mirroring x turns the triangles over: two corners swap to keep their fronts.
    for (size_t t = 0; t + 2 < m.indices.size(); t += 3)
      Append(buf, m.indices[t]), Append(buf, m.indices[t + 2]), Append(buf, m.indices[t + 1]);
    int idx = addAccessor(addView(idxOffset, buf.size() - idxOffset, true), 5125, m.indices.size(), "SCALAR", "");
    if (mi) meshList << ",", nodes << ",";
    meshList << "{\"name\":\"" << m.name << "\",\"primitives\":[{\"attributes\":{\"POSITION\":" << pos
             << ",\"NORMAL\":" << nrm << ",\"TEXCOORD_0\":" << uv << "},\"indices\":" << idx << ",\"mode\":4}]}";
    nodes << "{\"name\":\"" << m.name << "\",\"mesh\":" << mi << "}";
  }
  // The buffer goes beside the .gltf as <name>.bin: a base64 data URI is a third larger and
  // slow to read.
  const std::filesystem::path binPath = std::filesystem::path(path).replace_extension(".bin");
  {
    std::ofstream bin(binPath, std::ios::binary | std::ios::trunc);
    bin.write(reinterpret_cast<const char*>(buf.data()), static_cast<std::streamsize>(buf.size()));
    // Catches a failed open too, since writing to an unopened stream leaves it failed. Throwing
    // here leaves an existing .gltf untouched.
    if (!bin) throw std::runtime_error("cannot write " + binPath.string());
  }
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) throw std::runtime_error("cannot write " + path);
  out << "{\"asset\":{\"version\":\"2.0\",\"generator\":\"serpent_levelgen\"},\"scene\":0,\"scenes\":[{\"nodes\":[";
  for (size_t i = 0; i < meshes.size(); ++i) out << (i ? "," : "") << i;
  out << "]}],\n\"nodes\":[" << nodes.str() << "],\n\"meshes\":[" << meshList.str() << "],\n\"accessors\":["
      << accessors.str() << "],\n\"bufferViews\":[" << views.str() << "],\n\"buffers\":[{\"byteLength\":" << buf.size()
      << ",\"uri\":\"" << binPath.filename().string() << "\"}]}\n";
  if (!out) throw std::runtime_error("cannot write " + path);
}

}  // namespace levelgen
