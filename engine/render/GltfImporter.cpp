#include "engine/render/GltfImporter.h"

#include <tiny_gltf.h>

#include <algorithm>
#include <cstring>
#include <type_traits>
#include <filesystem>
#include <limits>
#include <fstream>
#include <iterator>

#include "engine/core/Log.h"
#include "engine/data/AssetDatabase.h"
#include "engine/data/DataError.h"
#include "engine/render/PrimitiveMeshes.h"

namespace engine {

namespace {

// Textures are the material's business; the importer reads geometry only, so images are
// neither decoded nor required to exist.
bool SkipImage(tinygltf::Image*, const int, std::string*, std::string*, int, int, const unsigned char*, int, void*) {
  // True reports the image as handled; false would make tinygltf fail the whole load.
  return true;
}

// Where an accessor's elements lie in its buffer, every size from the file checked against the
// bytes really there before anything is read or allocated.
struct AccessorSpan {
  const unsigned char* first = nullptr;  // the first element
  size_t count = 0;
  size_t stride = 0;  // bytes from one element to the next
  int comps = 0;      // components per element
  int compSize = 0;   // bytes per component
};

// Fills `span` with a view into the model's own buffer. On failure `span` may be half filled and
// must not be used. On success with no elements `first` stays null and `stride` 0, so callers have
// to loop by `count`.
bool ResolveAccessor(const tinygltf::Model& model, int accessorIndex, AccessorSpan& span, std::string& error) {
  const std::string name = "accessor " + std::to_string(accessorIndex);
  if (accessorIndex < 0 || static_cast<size_t>(accessorIndex) >= model.accessors.size()) {
    error = name + " does not exist";
    return false;
  }
  const tinygltf::Accessor& acc = model.accessors[static_cast<size_t>(accessorIndex)];
  span.comps = tinygltf::GetNumComponentsInType(static_cast<uint32_t>(acc.type));
  span.compSize = tinygltf::GetComponentSizeInBytes(static_cast<uint32_t>(acc.componentType));
  // tinygltf answers -1 for a type it does not know, so this must come before the sizes are cast
  // to size_t below.
  if (span.comps <= 0 || span.compSize <= 0) {
    error = name + " has an unknown type";
    return false;
  }
  // A sparse accessor replaces some elements with values stored elsewhere; reading only its base
  // data would give wrong geometry without a word.
  if (acc.sparse.isSparse) {
    error = name + " is sparse, which is not supported";
    return false;
  }
  span.count = acc.count;
  // An empty accessor needs no bytes, so it succeeds before its buffer view is looked at.
  if (acc.count == 0) return true;
  // Zero-filled accessors (no buffer view) have no bytes behind their count; nothing we draw
  // needs them, and a count with nothing behind it would size an allocation from the file alone.
  if (acc.bufferView < 0 || static_cast<size_t>(acc.bufferView) >= model.bufferViews.size()) {
    error = name + " has no buffer view (" + std::to_string(acc.bufferView) + ")";
    return false;
  }
  const tinygltf::BufferView& view = model.bufferViews[static_cast<size_t>(acc.bufferView)];
  const std::string viewName = "buffer view " + std::to_string(acc.bufferView);
  if (view.buffer < 0 || static_cast<size_t>(view.buffer) >= model.buffers.size()) {
    error = viewName + " names no buffer";
    return false;
  }
  const size_t bufferSize = model.buffers[static_cast<size_t>(view.buffer)].data.size();
  // Subtracting instead of adding offset and length keeps huge values from wrapping round. With a
  // 100-byte buffer and offset 90, a length of 20 is more than the 10 bytes left and is refused.
  if (view.byteOffset > bufferSize || view.byteLength > bufferSize - view.byteOffset) {
    error = viewName + " (offset " + std::to_string(view.byteOffset) + ", length " + std::to_string(view.byteLength) +
            ") reaches past the end of its buffer of " + std::to_string(bufferSize) + " bytes";
    return false;
  }
  const size_t elementSize = static_cast<size_t>(span.comps) * static_cast<size_t>(span.compSize);
  // Stride 0 means tightly packed: three floats give 12 bytes. A given stride may leave gaps (16
  // for those 12 bytes) but may not overlap elements, exceed glTF's limit of 252 or split a
  // component.
  span.stride = view.byteStride == 0 ? elementSize : view.byteStride;
  if (view.byteStride != 0 && (view.byteStride < elementSize || view.byteStride > 252 ||
                               view.byteStride % static_cast<size_t>(span.compSize) != 0)) {
    error = viewName + " has a byte stride of " + std::to_string(view.byteStride) + ", which does not fit " + name +
            "'s elements of " + std::to_string(elementSize) + " bytes";
    return false;
  }
  // count elements need (count - 1) strides plus one element: compared by division, so a
  // huge count cannot wrap round to a small product.
  const size_t available = acc.byteOffset <= view.byteLength ? view.byteLength - acc.byteOffset : 0;
  // The order of the tests matters: `available - elementSize` would wrap if the middle test had
  // not passed. With 12-byte elements, stride 16 and 44 bytes available, (44 - 12) / 16 = 2, so 3
  // elements fit and 4 do not; the last one needs no gap after it.
  if (acc.byteOffset > view.byteLength || available < elementSize ||
      (acc.count - 1) > (available - elementSize) / span.stride) {
    error = name + " (" + std::to_string(acc.count) + " elements of " + std::to_string(elementSize) +
            " bytes, offset " + std::to_string(acc.byteOffset) + ") reaches past the end of " + viewName + " (" +
            std::to_string(view.byteLength) + " bytes)";
    return false;
  }
  // Points into the model's buffer, so it is valid only while the model lives and its buffers are
  // not resized.
  span.first = model.buffers[static_cast<size_t>(view.buffer)].data.data() + view.byteOffset + acc.byteOffset;
  return true;
}

// Any accessor as floats, `comps` per element; normalised integers map to 0..1 (or −1..1).
bool ReadFloats(const tinygltf::Model& model, int accessorIndex, std::vector<float>& out, int& comps, std::string& error) {
  AccessorSpan span;
  if (!ResolveAccessor(model, accessorIndex, span, error)) return false;
  const tinygltf::Accessor& acc = model.accessors[static_cast<size_t>(accessorIndex)];
  comps = span.comps;
  out.assign(span.count * static_cast<size_t>(comps), 0.0f);  // bounded by the bytes checked above
  for (size_t i = 0; i < span.count; ++i) {
    const unsigned char* e = span.first + i * span.stride;
    for (int c = 0; c < comps; ++c) {
      const unsigned char* p = e + c * span.compSize;
      float v = 0;
      // Values wider than a byte are copied with memcpy because the address may not be aligned for
      // their type. The bytes are taken in the host's order, which matches glTF's on little-endian
      // machines.
      switch (acc.componentType) {
        case TINYGLTF_COMPONENT_TYPE_FLOAT: std::memcpy(&v, p, 4); break;
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: v = *p; if (acc.normalized) v /= 255.0f; break;
        // The signed range is lopsided: -128 / 127 is about -1.008, so the result is clamped to
        // -1. The 16-bit case below does the same.
        case TINYGLTF_COMPONENT_TYPE_BYTE: v = static_cast<float>(static_cast<int8_t>(*p)); if (acc.normalized) v = std::max(v / 127.0f, -1.0f); break;
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: { uint16_t u; std::memcpy(&u, p, 2); v = u; if (acc.normalized) v /= 65535.0f; break; }
        case TINYGLTF_COMPONENT_TYPE_SHORT: { int16_t s; std::memcpy(&s, p, 2); v = s; if (acc.normalized) v = std::max(v / 32767.0f, -1.0f); break; }
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: { uint32_t u; std::memcpy(&u, p, 4); v = static_cast<float>(u); break; }
        default: error = "accessor " + std::to_string(accessorIndex) + " has an unsupported component type"; return false;
      }
      out[i * static_cast<size_t>(comps) + static_cast<size_t>(c)] = v;
    }
  }
  return true;
}

// Indices and joint numbers are unsigned integers in glTF; they are read as such, never
// through float (which would cast negative or huge values).
bool ReadUnsigned(const tinygltf::Model& model, int accessorIndex, std::vector<uint32_t>& out, int& comps,
                  std::string& error) {
  AccessorSpan span;
  if (!ResolveAccessor(model, accessorIndex, span, error)) return false;
  const int type = model.accessors[static_cast<size_t>(accessorIndex)].componentType;
  // The file's `normalized` flag plays no part here: the stored integers come out unchanged.
  if (type != TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE && type != TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT &&
      type != TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT) {
    error = "accessor " + std::to_string(accessorIndex) + " does not hold unsigned integers";
    return false;
  }
  comps = span.comps;
  out.assign(span.count * static_cast<size_t>(comps), 0);
  for (size_t i = 0; i < span.count; ++i)
    for (int c = 0; c < comps; ++c) {
      const unsigned char* p = span.first + i * span.stride + static_cast<size_t>(c * span.compSize);
      uint32_t v = 0;
      if (span.compSize == 1) v = *p;
      else if (span.compSize == 2) { uint16_t u; std::memcpy(&u, p, 2); v = u; }
      else std::memcpy(&v, p, 4);
      out[i * static_cast<size_t>(comps) + static_cast<size_t>(c)] = v;
    }
  return true;
}

// Mirror of x between glTF's space and ours.
const Matrix4 kMirrorX = glm::scale(Matrix4(1.0f), Vector3(-1, 1, 1));

// Appends to `out` and may leave it partly filled when it returns false, so callers throw the mesh
// away on failure. `meshIndex` serves only to find the node that pairs this mesh with a skin.
bool ConvertMesh(const tinygltf::Model& model, const tinygltf::Mesh& gm, int meshIndex, Mesh& out, std::string& error) {
  for (size_t pi = 0; pi < gm.primitives.size(); ++pi) {
    const tinygltf::Primitive& prim = gm.primitives[pi];
    if (prim.mode != TINYGLTF_MODE_TRIANGLES) continue;  // points and lines are not meshes here
    auto attr = [&](const char* name) {
      auto it = prim.attributes.find(name);
      return it == prim.attributes.end() ? -1 : it->second;
    };
    // Errors name the mesh, the primitive and the attribute they were found in.
    auto fail = [&](const std::string& what) {
      // The argument is built before this assignment, so callers can pass a text that contains the
      // old `error` and have it wrapped with the mesh and primitive. The false result lets them
      // return the call directly.
      error = "mesh " + gm.name + " primitive " + std::to_string(pi) + " " + what;
      return false;
    };
    int posIndex = attr("POSITION");
    if (posIndex < 0) return fail("has no POSITION");
    std::vector<float> pos, nrm, uv0, uv1, col, weights;
    std::vector<uint32_t> joints;
    int pc = 0, nc = 0, u0c = 0, u1c = 0, cc = 0, jc = 0, wc = 0;
    if (!ReadFloats(model, posIndex, pos, pc, error)) return fail("POSITION: " + error);
    if (pc != 3) return fail("POSITION is not a 3-vector");
    size_t n = pos.size() / 3;
    // Mesh indices are ints, so the merged vertex count must stay within int or `base` plus an
    // index would overflow.
    if (n > static_cast<size_t>(std::numeric_limits<int>::max() - out.vertexCount())) return fail("has too many vertices");
    // A missing attribute counts as success and leaves its component count at 0, which the tests
    // further down read as "not there". The type of the vector picks the reader at compile time:
    // joints as integers, the rest as floats.
    auto optional = [&](const char* name, auto& v, int& c) {
      int a = attr(name);
      if (a < 0) return true;
      bool read = false;
      if constexpr (std::is_same_v<std::decay_t<decltype(v)>, std::vector<uint32_t>>)
        read = ReadUnsigned(model, a, v, c, error);
      else
        read = ReadFloats(model, a, v, c, error);
      if (!read) return fail(std::string(name) + ": " + error);
      // The vertex loop indexes every attribute with the same i, so a shorter one would be read
      // past its end. For example, 12 floats of 4 components make 3 elements and need 3 positions.
      if (v.size() / static_cast<size_t>(std::max(c, 1)) != n) return fail(std::string(name) + " has a different count from POSITION");
      return true;
    };
    if (!optional("NORMAL", nrm, nc) || !optional("TEXCOORD_0", uv0, u0c) || !optional("TEXCOORD_1", uv1, u1c) ||
        !optional("COLOR_0", col, cc) || !optional("JOINTS_0", joints, jc) || !optional("WEIGHTS_0", weights, wc))
      return false;

    // Indices in the file count from 0 within each primitive. If earlier primitives gave 24
    // vertices, index 0 of this one becomes 24.
    const int base = out.vertexCount();
    const bool skinned = jc == 4 && wc == 4;
    // Bone weights must run parallel to the vertices. When earlier primitives had no skinning,
    // their vertices get default entries here; the loop below does the same for an unskinned
    // primitive that follows a skinned one.
    if (skinned && !out.vertices.empty() && out.boneWeights.size() != out.vertices.size()) out.boneWeights.resize(out.vertices.size());
    for (size_t i = 0; i < n; ++i) {
      out.vertices.emplace_back(-pos[i * 3], pos[i * 3 + 1], pos[i * 3 + 2]);
      // The up vector is a placeholder that keeps normals in step with vertices until
      // RecalculateNormals runs at the end of the primitive.
      out.normals.push_back(nc == 3 ? Vector3(-nrm[i * 3], nrm[i * 3 + 1], nrm[i * 3 + 2]) : Vector3(0, 1, 0));
      // glTF puts v = 0 at the top of an image; ours is at the bottom.
      out.uv[0].push_back(u0c == 2 ? Vector2(uv0[i * 2], 1 - uv0[i * 2 + 1]) : Vector2(0));
      if (u1c == 2) out.uv[1].push_back(Vector2(uv1[i * 2], 1 - uv1[i * 2 + 1]));
      if (cc >= 3) out.colors.emplace_back(col[i * static_cast<size_t>(cc)], col[i * static_cast<size_t>(cc) + 1], col[i * static_cast<size_t>(cc) + 2],
                                           cc == 4 ? col[i * 4 + 3] : 1.0f);
      if (skinned || !out.boneWeights.empty()) {
        BoneWeight bw;
        if (skinned)
          for (int k = 0; k < 4; ++k) {
            // A joint number above the int range would turn negative in the cast. Clamped to
            // 2147483647 it stays positive and is reported by the joint check near the end.
            bw.boneIndex[static_cast<size_t>(k)] = static_cast<int>(std::min<uint32_t>(joints[i * 4 + static_cast<size_t>(k)], 0x7fffffffu));
            bw.weight[static_cast<size_t>(k)] = weights[i * 4 + static_cast<size_t>(k)];
          }
        out.boneWeights.push_back(bw);
      }
    }
    if (!out.colors.empty() && out.colors.size() != out.vertices.size()) out.colors.resize(out.vertices.size(), Color::White());
    if (!out.uv[1].empty() && out.uv[1].size() != out.vertices.size()) out.uv[1].resize(out.vertices.size(), Vector2(0));

    std::vector<uint32_t> idx;
    if (prim.indices >= 0) {
      int ic = 0;
      if (!ReadUnsigned(model, prim.indices, idx, ic, error)) return fail("indices: " + error);
      if (ic != 1) return fail("indices are not scalars");
    } else {
      // Without an index list the vertices are used in file order, three to a triangle.
      idx.resize(n);
      for (size_t i = 0; i < n; ++i) idx[i] = static_cast<uint32_t>(i);
    }
    // One or two indices left over at the end are dropped: 7 indices give triangles at 0 and 3.
    // Writing t + 2 on the left avoids the wrap that size() - 2 would have on a short list.
    for (size_t t = 0; t + 2 < idx.size(); t += 3) {
      // Compared with this primitive's own count, not the merged one, so an index cannot reach
      // vertices of another primitive.
      if (idx[t] >= n || idx[t + 1] >= n || idx[t + 2] >= n) {
        error = "mesh " + gm.name + " has an index past its vertices";
        return false;
      }
      // Mirroring x turns every triangle over; swap two corners to keep the fronts.
      out.triangles.insert(out.triangles.end(), {base + static_cast<int>(idx[t]), base + static_cast<int>(idx[t + 2]),
                                                 base + static_cast<int>(idx[t + 1])});
    }
    // Has to wait until this primitive's triangles are in, since face directions come from them.
    if (nc != 3) out.RecalculateNormals();
  }

  // The skin whose node uses this mesh gives the bind poses.
  for (const tinygltf::Node& node : model.nodes) {
    // A node with no skin, or with a skin number outside the model's list, is passed over and the
    // search goes on.
    if (node.mesh != meshIndex || node.skin < 0 || node.skin >= static_cast<int>(model.skins.size())) continue;
    const tinygltf::Skin& skin = model.skins[static_cast<size_t>(node.skin)];
    std::vector<float> ibm;
    int c = 0;
    if (skin.inverseBindMatrices >= 0) {
      if (!ReadFloats(model, skin.inverseBindMatrices, ibm, c, error)) return false;
      if (c != 16) {
        error = "skin " + skin.name + " inverse bind matrices are not 4 × 4";
        return false;
      }
    }
    out.bindposes.clear();
    // Runs over joints rather than matrices, so there is one pose per joint whatever the file
    // supplies.
    for (size_t j = 0; j < skin.joints.size(); ++j) {
      Matrix4 m(1.0f);
      // Joints without a matrix keep the identity. With 32 floats and 3 joints, the third would
      // need 48 and stays identity, as do all joints when the skin has no matrices.
      if (!ibm.empty() && (j + 1) * 16 <= ibm.size()) std::memcpy(&m[0][0], &ibm[j * 16], sizeof(float) * 16);  // column-major both
      // The mirror is its own inverse, so mirroring on both sides makes the matrix act on mirrored
      // vertices as the original did on unmirrored ones. A shift of +2 along x becomes -2.
      out.bindposes.push_back(kMirrorX * m * kMirrorX);
    }
    // Skinning looks bones up by these numbers: one past the skin would read past its poses.
    for (const BoneWeight& bw : out.boneWeights)
      for (size_t k = 0; k < 4; ++k)
        if (bw.boneIndex[k] < 0 || static_cast<size_t>(bw.boneIndex[k]) >= out.bindposes.size()) {
          // All four slots count, even one whose weight is 0. A skin with 20 joints accepts 0 to
          // 19.
          error = "mesh " + gm.name + " names joint " + std::to_string(bw.boneIndex[k]) + " of a skin with " +
                  std::to_string(out.bindposes.size()) + " joints";
          return false;
        }
    // The first node with a usable skin decides the bind poses; later nodes that share the mesh
    // are not looked at.
    break;
  }
  // Without a skin the joint check above never ran, so the weights would point at poses that do
  // not exist.
  if (!out.boneWeights.empty() && out.bindposes.empty()) {
    error = "mesh " + gm.name + " has joint weights but no skin";
    return false;
  }
  return true;
}

// Files a model names (buffers, images) are read only from its own folder and below, by their
// names as written: the library's own file access follows "../" anywhere.
bool ModelFileExists(const std::string& file, void*) {
  // The error_code form gives false on a file system error instead of throwing through tinygltf.
  std::error_code ec;
  return std::filesystem::is_regular_file(file, ec);  // reading it is refused below, with the reason
}
std::string ModelFilePath(const std::string& file, void*) { return file; }
bool ReadModelFile(std::vector<unsigned char>* out, std::string* err, const std::string& file, void* folder) {
  // `folder` is the path that LoadModel hands over as user data; it has to outlive the load.
  if (!AssetDatabase::IsInside(*static_cast<const std::filesystem::path*>(folder), file)) {
    if (err) *err += "'" + file + "' is outside the model's folder; refused\n";
    return false;
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    // Messages are appended, each with a line end, because tinygltf gathers several in one string;
    // LoadModel trims the last line end.
    if (err) *err += "cannot read '" + file + "'\n";
    return false;
  }
  out->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}
bool RefuseWrite(std::string* err, const std::string&, const std::vector<unsigned char>&, void*) {
  if (err) *err += "models are never written\n";
  return false;
}

bool LoadModel(const std::string& path, tinygltf::Model& model, std::string& error) {
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) {
    error = "file not found";
    return false;
  }
  // Zero-filled so that a file shorter than four bytes compares as "not binary" instead of reading
  // unset memory.
  char magic[4] = {0, 0, 0, 0};
  {
    std::ifstream in(path, std::ios::binary);
    in.read(magic, 4);
  }
  tinygltf::TinyGLTF loader;
  loader.SetImageLoader(SkipImage, nullptr);
  std::filesystem::path folder = std::filesystem::path(path).parent_path();
  // A bare file name has an empty parent path; "." gives the folder check a real folder to compare
  // with.
  if (folder.empty()) folder = ".";
  loader.SetFsCallbacks({ModelFileExists, ModelFilePath, ReadModelFile, RefuseWrite, &folder});
  std::string err, warn;
  // The first four bytes choose the parser, not the extension, so a binary model named .gltf still
  // loads.
  bool ok = std::memcmp(magic, "glTF", 4) == 0 ? loader.LoadBinaryFromFile(&model, &err, &warn, path)
                                               : loader.LoadASCIIFromFile(&model, &err, &warn, path);
  if (!ok) {
    while (!err.empty() && (err.back() == '\n' || err.back() == '\r')) err.pop_back();
    error = "not a readable glTF 2.0 file (" + (err.empty() ? std::string("no details") : err) + ")";
    return false;
  }
  // Warnings do not fail the load; the model is used as parsed.
  if (!warn.empty()) Log::Warning("glTF " + path + ": " + warn);
  return true;
}

}  // namespace

std::vector<std::shared_ptr<Mesh>> GltfImporter::LoadMeshes(const std::string& path) {
  std::string error;
  auto meshes = TryLoadMeshes(path, error);
  // Tests the error and not the list, because a valid file without meshes also gives an empty
  // list.
  if (!error.empty()) Log::Error("glTF " + path + ": " + error);
  return meshes;
}

// All or nothing: one mesh that fails to convert empties the whole list. `error` is not cleared
// here, so callers should pass an empty string.
std::vector<std::shared_ptr<Mesh>> GltfImporter::TryLoadMeshes(const std::string& path, std::string& error) {
  std::vector<std::shared_ptr<Mesh>> out;
  tinygltf::Model model;
  if (!LoadModel(path, model, error)) return out;
  for (size_t i = 0; i < model.meshes.size(); ++i) {
    auto m = std::make_shared<Mesh>();
    if (!ConvertMesh(model, model.meshes[i], static_cast<int>(i), *m, error)) {
      out.clear();
      return out;
    }
    // Unnamed meshes are called after their position in the file, such as "mesh 0".
    m->SetName(model.meshes[i].name.empty() ? "mesh " + std::to_string(i) : model.meshes[i].name);
    m->SetAssetPath(path);
    // Bounds depend on the final vertices, so this follows ConvertMesh.
    m->RecalculateBounds();
    m->MarkChanged();
    out.push_back(m);
  }
  return out;
}

// Converts only the chosen mesh, so a broken mesh elsewhere in the file does not matter, unlike in
// TryLoadMeshes. The result is a mesh even on failure.
std::shared_ptr<Mesh> GltfImporter::LoadMesh(const std::string& path, const std::string& meshName) {
  tinygltf::Model model;
  std::string error;
  if (!LoadModel(path, model, error)) {
    Log::Error("glTF " + path + ": " + error);
  } else {
    for (size_t i = 0; i < model.meshes.size(); ++i) {
      // When several meshes share the name, the first one is taken; if it fails to convert, the
      // others are not tried.
      if (!meshName.empty() && model.meshes[i].name != meshName) continue;
      auto m = std::make_shared<Mesh>();
      if (ConvertMesh(model, model.meshes[i], static_cast<int>(i), *m, error)) {
        m->SetName(model.meshes[i].name.empty() ? "mesh " + std::to_string(i) : model.meshes[i].name);
        m->SetAssetPath(path);
        m->RecalculateBounds();
        m->MarkChanged();
        return m;
      }
      Log::Error("glTF " + path + ": " + error);
      break;
    }
    // An empty error here means that no mesh matched; a failed conversion has already been logged.
    if (error.empty())
      Log::Error("glTF " + path + ": " + (meshName.empty() ? std::string("has no mesh") : "has no mesh named " + meshName));
  }
  auto box = PrimitiveMeshes::Box();
  box->SetName("Missing (" + path + ")");
  box->SetAssetPath(path);
  return box;
}

namespace {
// Model files under assets/ load as their first mesh; "Mesh" data assets can pick another.
std::shared_ptr<Asset> LoadModelAsset(const std::filesystem::path& file, const std::string& assetPath) {
  std::string error;
  auto meshes = GltfImporter::TryLoadMeshes(file.string(), error);
  // AssetDatabase loaders report failure by throwing. An empty list without a reason means the
  // file parsed but held no meshes. Since all meshes are converted first, a bad later mesh also
  // fails the asset.
  if (meshes.empty()) throw DataError(assetPath, "", error.empty() ? "has no mesh" : error);
  // Replaces the file system path set by TryLoadMeshes with the asset path the database passed in.
  meshes[0]->SetAssetPath(assetPath);
  return meshes[0];
}
// The constructor of the one object below runs during static initialisation and does the
// registering. Nothing refers to that object by name, so it works only if this file is linked into
// the program.
struct RegisterModelLoaders {
  RegisterModelLoaders() {
    AssetDatabase::RegisterExtension(".gltf", LoadModelAsset);
    AssetDatabase::RegisterExtension(".glb", LoadModelAsset);
  }
} registerModelLoaders;
}  // namespace

}  // namespace engine
