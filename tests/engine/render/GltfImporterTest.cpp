// glTF import of geometry and skins, from a small file written here: what the file says ends
// up in the mesh, mirrored from glTF's right-handed space into ours with fronts kept.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "engine/render/GltfImporter.h"
#include "tests/support/EngineFixture.h"

using namespace engine;

namespace {

std::string Base64(const std::vector<uint8_t>& data) {
  static const char* t = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (size_t i = 0; i < data.size(); i += 3) {
    uint32_t v = static_cast<uint32_t>(data[i]) << 16;
    if (i + 1 < data.size()) v |= static_cast<uint32_t>(data[i + 1]) << 8;
    if (i + 2 < data.size()) v |= data[i + 2];
    out += t[(v >> 18) & 63];
    out += t[(v >> 12) & 63];
    out += i + 1 < data.size() ? t[(v >> 6) & 63] : '=';
    out += i + 2 < data.size() ? t[v & 63] : '=';
  }
  return out;
}

template <class T>
void Put(std::vector<uint8_t>& buf, std::initializer_list<T> values) {
  for (T v : values) {
    uint8_t b[sizeof(T)];
    std::memcpy(b, &v, sizeof(T));
    buf.insert(buf.end(), b, b + sizeof(T));
  }
}

class GltfImporterTest : public testsupport::EngineFixture {};

TEST_F(GltfImporterTest, SkinnedTriangleKeepsItsDataInOurSpace) {
  std::vector<uint8_t> buf;
  Put<float>(buf, {0, 0, 0, 1, 0, 0, 0, 1, 0});             // 0: positions
  Put<float>(buf, {0, 0, 1, 0, 0, 1, 0, 0, 1});             // 36: normals
  Put<float>(buf, {0, 0, 1, 0, 0, 1});                      // 72: uv
  Put<uint8_t>(buf, {0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0});  // 96: joints
  Put<float>(buf, {0.75f, 0.25f, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0});  // 108: weights
  Put<uint16_t>(buf, {0, 1, 2, 0});                          // 156: indices (+ pad)
  Put<float>(buf, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1,  // 164: inverse bind matrices
                   1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -1, -2, -3, 1});
  ASSERT_EQ(buf.size(), 292u);
  std::string json = R"({
    "asset": {"version": "2.0"},
    "buffers": [{"byteLength": 292, "uri": "data:application/octet-stream;base64,)" + Base64(buf) + R"("}],
    "bufferViews": [{"buffer": 0, "byteOffset": 0, "byteLength": 156},
                    {"buffer": 0, "byteOffset": 156, "byteLength": 6},
                    {"buffer": 0, "byteOffset": 164, "byteLength": 128}],
    "accessors": [
      {"bufferView": 0, "byteOffset": 0, "componentType": 5126, "count": 3, "type": "VEC3", "min": [0,0,0], "max": [1,1,0]},
      {"bufferView": 0, "byteOffset": 36, "componentType": 5126, "count": 3, "type": "VEC3"},
      {"bufferView": 0, "byteOffset": 72, "componentType": 5126, "count": 3, "type": "VEC2"},
      {"bufferView": 0, "byteOffset": 96, "componentType": 5121, "count": 3, "type": "VEC4"},
      {"bufferView": 0, "byteOffset": 108, "componentType": 5126, "count": 3, "type": "VEC4"},
      {"bufferView": 1, "byteOffset": 0, "componentType": 5123, "count": 3, "type": "SCALAR"},
      {"bufferView": 2, "byteOffset": 0, "componentType": 5126, "count": 2, "type": "MAT4"}],
    "meshes": [{"name": "Fin", "primitives": [{"attributes": {"POSITION": 0, "NORMAL": 1, "TEXCOORD_0": 2,
                 "JOINTS_0": 3, "WEIGHTS_0": 4}, "indices": 5}]}],
    "skins": [{"joints": [1, 2], "inverseBindMatrices": 6}],
    "nodes": [{"mesh": 0, "skin": 0}, {"name": "root"}, {"name": "tip", "translation": [1, 2, 3]}],
    "scenes": [{"nodes": [0, 1, 2]}], "scene": 0
  })";
  auto path = saveDir() / "fin.gltf";
  std::ofstream(path) << json;

  auto mesh = GltfImporter::LoadMesh(path.string());
  EXPECT_EQ(errorCount(), 0);
  ASSERT_EQ(mesh->vertexCount(), 3);
  EXPECT_EQ(mesh->name(), "Fin");
  EXPECT_EQ(mesh->vertices[1], Vector3(-1, 0, 0)) << "x mirrored";
  EXPECT_EQ(mesh->vertices[2], Vector3(0, 1, 0));
  EXPECT_EQ(mesh->uv[0][0], Vector2(0, 1)) << "v flipped to bottom-up";
  EXPECT_EQ(mesh->uv[0][2], Vector2(0, 0));
  ASSERT_EQ(mesh->triangles.size(), 3u);
  Vector3 n = glm::cross(mesh->vertices[static_cast<size_t>(mesh->triangles[1])] - mesh->vertices[static_cast<size_t>(mesh->triangles[0])],
                         mesh->vertices[static_cast<size_t>(mesh->triangles[2])] - mesh->vertices[static_cast<size_t>(mesh->triangles[0])]);
  EXPECT_GT(glm::dot(n, mesh->normals[0]), 0) << "the front still faces along the normal";
  ASSERT_EQ(mesh->boneWeights.size(), 3u);
  EXPECT_EQ(mesh->boneWeights[0].boneIndex[1], 1);
  EXPECT_FLOAT_EQ(mesh->boneWeights[0].weight[0], 0.75f);
  EXPECT_FLOAT_EQ(mesh->boneWeights[0].weight[1], 0.25f);
  EXPECT_EQ(mesh->boneWeights[1].boneIndex[0], 1);
  ASSERT_EQ(mesh->bindposes.size(), 2u);
  EXPECT_EQ(mesh->bindposes[0], Matrix4(1.0f));
  EXPECT_EQ(Vector3(mesh->bindposes[1][3]), Vector3(1, -2, -3)) << "bind pose mirrored like the vertices";
  EXPECT_NEAR(mesh->bounds().size().x, 1, 1e-6f);

  ASSERT_EQ(GltfImporter::LoadMeshes(path.string()).size(), 1u);
  logLines.clear();
  auto missing = GltfImporter::LoadMesh(path.string(), "Other");
  EXPECT_TRUE(Logged("glTF " + path.string() + ": has no mesh named Other"));
  EXPECT_GT(missing->vertexCount(), 0);
}

}  // namespace
