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
    // Packs up to three bytes into 24 bits, first byte on top, with zeros for those past the end.
    // The single byte 1 gives 65536, whose 6-bit groups are 0, 16, 0, 0; the last two stand for no
    // data and become padding, so the result is AQ==.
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

// Appends the raw bytes of each value. T is named at the call because it sets the width in the
// buffer: three literals take 12 bytes as float but 6 as uint16_t. The bytes go in the host's
// order, and glTF buffers are little-endian, so the host has to be as well.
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
  // Four joint numbers for each vertex: the first uses joints 0 and 1, the second joint 1, the
  // third joint 0. The weights below follow the same order.
  Put<uint8_t>(buf, {0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0});  // 96: joints
  Put<float>(buf, {0.75f, 0.25f, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0});  // 108: weights
  // Three indices end at byte 162; the fourth value moves the matrices to 164, a multiple of 4 as
  // their floats require. The buffer view covers just 6 bytes and leaves the pad out.
  Put<uint16_t>(buf, {0, 1, 2, 0});                          // 156: indices (+ pad)
  // Matrices are stored column by column, so the last four numbers hold the translation. The
  // second one, (-1, -2, -3), undoes the position (1, 2, 3) of the node tip.
  Put<float>(buf, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1,  // 164: inverse bind matrices
                   1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -1, -2, -3, 1});
  ASSERT_EQ(buf.size(), 292u);
  // The skin lists nodes 1 and 2, so bone 0 is root and bone 1 is tip; the joint numbers in the
  // buffer count within this list, not among the nodes.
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
  // The temporary stream closes at the end of this statement, so the file is complete before it is
  // loaded.
  std::ofstream(path) << json;

  auto mesh = GltfImporter::LoadMesh(path.string());
  EXPECT_EQ(errorCount(), 0);
  ASSERT_EQ(mesh->vertexCount(), 3);
  EXPECT_EQ(mesh->name(), "Fin");
  EXPECT_EQ(mesh->vertices[1], Vector3(-1, 0, 0)) << "x mirrored";
  EXPECT_EQ(mesh->vertices[2], Vector3(0, 1, 0));
  // v becomes 1 - v: the first vertex goes from (0, 0) to (0, 1) and the third from (0, 1) to (0,
  // 0).
  EXPECT_EQ(mesh->uv[0][0], Vector2(0, 1)) << "v flipped to bottom-up";
  EXPECT_EQ(mesh->uv[0][2], Vector2(0, 0));
  ASSERT_EQ(mesh->triangles.size(), 3u);
  // Mirroring one axis turns a triangle's winding round. With the order 0, 1, 2 kept, the edges
  // (-1, 0, 0) and (0, 1, 0) would give the normal (0, 0, -1), against the stored (0, 0, 1), so
  // the importer has to reorder the indices. Going through the triangle list accepts whichever
  // order it chose.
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
  // Column 3 is the translation; only its x changes sign, from -1 to 1.
  EXPECT_EQ(Vector3(mesh->bindposes[1][3]), Vector3(1, -2, -3)) << "bind pose mirrored like the vertices";
  EXPECT_NEAR(mesh->bounds().size().x, 1, 1e-6f);

  ASSERT_EQ(GltfImporter::LoadMeshes(path.string()).size(), 1u);
  // Cleared so that the message below can only come from asking for a name the file lacks.
  logLines.clear();
  auto missing = GltfImporter::LoadMesh(path.string(), "Other");
  EXPECT_TRUE(Logged("glTF " + path.string() + ": has no mesh named Other"));
  EXPECT_GT(missing->vertexCount(), 0);
}

// A crafted file whose accessor sizes do not fit the bytes behind them: each is refused with
// the file, the mesh and attribute, and the reason, a stand-in box shows, and nothing is read
// or allocated from the bare count (huge counts used to wrap the size check to zero).
struct BadAccessorCase {
  // Also becomes part of the test's name, so it has to be unique and made of letters and digits
  // only.
  const char* name;
  const char* accessors;    // the "accessors" array; buffer view 0 covers the 48-byte buffer
  const char* attributes;   // the primitive's attributes and indices
  const char* bufferViews;  // overrides the single view when set
  const char* expect;       // part of the logged error
  // Pasted straight after the meshes array, so text given here must start with a comma; the empty
  // default leaves the JSON valid.
  const char* extra = "";   // more top-level members (skins, nodes)
};
// GoogleTest finds this overload by the argument's type and prints the case name in place of the
// raw bytes of the struct.
void PrintTo(const BadAccessorCase& c, std::ostream* os) { *os << c.name; }

// Takes the folder and log helpers from the first base and GetParam from the second.
class GltfBadAccessorTest : public GltfImporterTest, public ::testing::WithParamInterface<BadAccessorCase> {};

TEST_P(GltfBadAccessorTest, IsRefusedWithThePlaceAndTheReason) {
  const BadAccessorCase& c = GetParam();
  std::vector<uint8_t> buf;
  Put<float>(buf, {0, 0, 0, 1, 0, 0, 0, 1, 0});  // a triangle's positions
  // Adds 12 bytes to the 36 of positions, which makes 48. Read as bytes in fours, these are (0, 0,
  // 0, 0), (1, 0, 0, 0) and (2, 0, 0, 0), so in the JointPastTheSkin case the second vertex names
  // joint 1.
  Put<uint32_t>(buf, {0, 1, 2});
  const std::string views = c.bufferViews ? c.bufferViews : R"([{"buffer": 0, "byteOffset": 0, "byteLength": 48}])";
  const std::string json = R"({"asset": {"version": "2.0"},
    "buffers": [{"byteLength": 48, "uri": "data:application/octet-stream;base64,)" + Base64(buf) + R"("}],
    "bufferViews": )" + views + R"(,
    "accessors": )" + c.accessors + R"(,
    "meshes": [{"name": "Crafted", "primitives": [{)" + c.attributes + R"(}]}])" + c.extra + "}";
  const auto path = saveDir() / "crafted.gltf";
  std::ofstream(path) << json;

  std::string error;
  EXPECT_TRUE(GltfImporter::TryLoadMeshes(path.string(), error).empty());
  EXPECT_NE(error.find(c.expect), std::string::npos) << error;
  // rfind from position 0 can only match at the start, so this means that the message begins with
  // the mesh's name.
  EXPECT_EQ(error.rfind("mesh Crafted ", 0), 0u) << error;
  logLines.clear();
  auto box = GltfImporter::LoadMesh(path.string());
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->name(), "Missing (" + path.string() + ")") << "a stand-in box";
  // The logged line must carry the very text TryLoadMeshes returned, so both entry points have to
  // give the same reason.
  EXPECT_TRUE(Logged("glTF " + path.string() + ": " + error));
}

// The well-formed position accessor, number 0 in most cases. It is a macro because only string
// literals join with their neighbours at compile time.
#define POS R"({"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3"})"
// The huge numbers are picked to wrap in 64 bits. 4611686018427387904 is 2^62, so times 16 or
// times 4 it comes to 0. The view length is 2^64 - 16 and with offset 40 would wrap to 24, inside
// the 48 bytes; the offset 2^64 - 4 plus a 12-byte element would wrap to 8. A stride of 4 is less
// than the 12 bytes of one position.
INSTANTIATE_TEST_SUITE_P(
    Crafted, GltfBadAccessorTest,
    ::testing::Values(
        BadAccessorCase{"Vec4CountWrapsTheSize",
                        "[" POS R"(, {"bufferView": 0, "componentType": 5126, "count": 4611686018427387904, "type": "VEC4"}])",
                        R"("attributes": {"POSITION": 0, "WEIGHTS_0": 1})", nullptr,
                        "WEIGHTS_0: accessor 1 (4611686018427387904 elements of 16 bytes, offset 0) reaches past the end"},
        BadAccessorCase{"HugeCountOf32BitIndices",
                        "[" POS R"(, {"bufferView": 0, "byteOffset": 36, "componentType": 5125, "count": 4611686018427387904, "type": "SCALAR"}])",
                        R"("attributes": {"POSITION": 0}, "indices": 1)", nullptr, "indices: accessor 1 (4611686018427387904 elements"},
        BadAccessorCase{"PositionsWithoutABufferView",
                        R"([{"componentType": 5126, "count": 1099511627776, "type": "VEC3"}])",
                        R"("attributes": {"POSITION": 0})", nullptr, "POSITION: accessor 0 has no buffer view"},
        BadAccessorCase{"FloatIndices",
                        "[" POS R"(, {"bufferView": 0, "componentType": 5126, "count": 3, "type": "SCALAR"}])",
                        R"("attributes": {"POSITION": 0}, "indices": 1)", nullptr, "indices: accessor 1 does not hold unsigned integers"},
        BadAccessorCase{"ViewPastItsBuffer", "[" POS "]", R"("attributes": {"POSITION": 0})",
                        R"([{"buffer": 0, "byteOffset": 40, "byteLength": 18446744073709551600}])", "reaches past the end of its buffer"},
        BadAccessorCase{"StrideNarrowerThanAnElement", "[" POS "]", R"("attributes": {"POSITION": 0})",
                        R"([{"buffer": 0, "byteLength": 48, "byteStride": 4}])", "has a byte stride of 4, which does not fit accessor 0"},
        BadAccessorCase{"OffsetPastItsView",
                        R"([{"bufferView": 0, "byteOffset": 18446744073709551612, "componentType": 5126, "count": 1, "type": "VEC3"}])",
                        R"("attributes": {"POSITION": 0})", nullptr, "reaches past the end of buffer view 0"},
        BadAccessorCase{"JointPastTheSkin",
                        "[" POS R"(, {"bufferView": 0, "byteOffset": 36, "componentType": 5121, "count": 3, "type": "VEC4"},
                                   {"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC4"}])",
                        R"("attributes": {"POSITION": 0, "JOINTS_0": 1, "WEIGHTS_0": 2})", nullptr,
                        "mesh Crafted names joint 1 of a skin with 1 joints",
                        R"(, "skins": [{"joints": [1]}], "nodes": [{"mesh": 0, "skin": 0}, {"name": "bone"}])"}),
    [](const ::testing::TestParamInfo<BadAccessorCase>& info) { return std::string(info.param.name); });
#undef POS

TEST_F(GltfImporterTest, ReadsNoFileOutsideItsFolder) {
  std::vector<uint8_t> buf;
  Put<float>(buf, {0, 0, 0, 1, 0, 0, 0, 1, 0});
  const auto models = saveDir() / "models";
  std::filesystem::create_directories(models);
  // Both places get the same 36 bytes, so a refusal can only be about where the file lies, not
  // about its content or absence.
  for (const auto& file : {saveDir() / "outside.bin", models / "beside.bin"})
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(buf.data()), static_cast<std::streamsize>(buf.size()));
  // Rewrites the same m.gltf with another buffer path at each call, so the returned path must be
  // loaded before the next call.
  auto model = [&](const std::string& uri) {
    const auto path = models / "m.gltf";
    std::ofstream(path) << R"({"asset": {"version": "2.0"}, "buffers": [{"byteLength": 36, "uri": ")" + uri + R"("}],
      "bufferViews": [{"buffer": 0, "byteLength": 36}],
      "accessors": [{"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3"}],
      "meshes": [{"primitives": [{"attributes": {"POSITION": 0}}]}]})";
    return path.string();
  };
  std::string error;
  // Shows first that a file beside the model does load; without this, an importer that refused
  // every external file would pass the check below.
  EXPECT_EQ(GltfImporter::TryLoadMeshes(model("beside.bin"), error).size(), 1u) << error;

  // Emptied so that the text matched below comes from the second load.
  error.clear();
  EXPECT_TRUE(GltfImporter::TryLoadMeshes(model("../outside.bin"), error).empty());
  EXPECT_NE(error.find("outside.bin' is outside the model's folder; refused"), std::string::npos) << error;
}

}  // namespace
