// serpent_chargen: the low-poly characters that stand by the track, written into assets/:
//   characters/meshes/Humanoid.gltf (+ .bin)   one skinned mesh per colour variant, 11 bones
//   characters/meshes/Humanoid<Variant>.asset.json
//   characters/clips/*.asset.json               Idle, Wave, Cheer, Fall, WakeUp, Walk
//   characters/CharacterAnimator.asset.json     and CheeringAnimator.asset.json
//   characters/Character<Variant>.template.json the character: animator, ragdoll, hit zones
//   characters/WalkingCharacter<Variant>.template.json  the character walking its way points
//   world/CharacterCrossing.template.json       a character pacing across the road
//   world/meshes/Cart*, world/materials/CartPaint, world/Cart.template.json
//                                               a cart of cheering passengers that a fat snake smashes
// Our space: +x right, +y up, the character faces +z, feet at y = 0. glTF's x points the other
// way, so x is mirrored on the way out (the importer mirrors it back).
//
//   serpent_chargen [assets folder]
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace {

using json = nlohmann::ordered_json;

struct V3 {
  float x = 0, y = 0, z = 0;
};
V3 operator+(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V3 operator-(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
json J(V3 v) { return json::array({v.x, v.y, v.z}); }

// ---- the skeleton --------------------------------------------------------------------------

struct Bone {
  const char* name;
  int parent;
  V3 head;  // world, at rest (every bone's rest rotation is the identity)
};

enum BoneId { Hips, Spine, Head, UpperArmL, LowerArmL, UpperArmR, LowerArmR, UpperLegL, LowerLegL, UpperLegR, LowerLegR, kBones };

const Bone kSkeleton[kBones] = {
    {"Hips", -1, {0, 0.95f, 0}},           {"Spine", Hips, {0, 1.05f, 0}},
    {"Head", Spine, {0, 1.48f, 0}},        {"UpperArm.L", Spine, {-0.23f, 1.42f, 0}},
    {"LowerArm.L", UpperArmL, {-0.24f, 1.15f, 0}}, {"UpperArm.R", Spine, {0.23f, 1.42f, 0}},
    {"LowerArm.R", UpperArmR, {0.24f, 1.15f, 0}},  {"UpperLeg.L", Hips, {-0.09f, 0.9f, 0}},
    {"LowerLeg.L", UpperLegL, {-0.09f, 0.48f, 0}}, {"UpperLeg.R", Hips, {0.09f, 0.9f, 0}},
    {"LowerLeg.R", UpperLegR, {0.09f, 0.48f, 0}},
};

V3 LocalHead(int b) { return kSkeleton[b].parent < 0 ? kSkeleton[b].head : kSkeleton[b].head - kSkeleton[kSkeleton[b].parent].head; }

std::string BonePath(int b) {
  return kSkeleton[b].parent < 0 ? kSkeleton[b].name : BonePath(kSkeleton[b].parent) + "/" + kSkeleton[b].name;
}

// ---- the mesh ----------------------------------------------------------------------------------

struct Palette {
  const char* name;
  V3 skin, shirt, trousers, hair, shoes;
};

const Palette kPalettes[] = {
    {"Red", {0.95f, 0.76f, 0.6f}, {0.86f, 0.2f, 0.18f}, {0.22f, 0.27f, 0.45f}, {0.3f, 0.18f, 0.1f}, {0.15f, 0.12f, 0.1f}},
    {"Blue", {0.72f, 0.52f, 0.38f}, {0.2f, 0.45f, 0.9f}, {0.85f, 0.82f, 0.72f}, {0.08f, 0.07f, 0.06f}, {0.9f, 0.9f, 0.9f}},
    {"Green", {0.98f, 0.84f, 0.7f}, {0.28f, 0.7f, 0.3f}, {0.3f, 0.25f, 0.2f}, {0.95f, 0.8f, 0.35f}, {0.35f, 0.2f, 0.1f}},
    {"Yellow", {0.5f, 0.34f, 0.24f}, {0.98f, 0.8f, 0.15f}, {0.15f, 0.15f, 0.18f}, {0.12f, 0.1f, 0.08f}, {0.8f, 0.25f, 0.2f}},
};

struct MeshData {
  std::vector<V3> positions, normals, colors;
  std::vector<int> bone;
  std::vector<uint32_t> indices;
};

// An axis-aligned box weighted wholly to one bone, flat-shaded (four corners a face).
void Box(MeshData& m, V3 centre, V3 size, V3 color, int bone) {
  const V3 h{size.x / 2, size.y / 2, size.z / 2};
  const V3 n[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  for (const V3& f : n) {
    // Two axes across the face, chosen so that (u × v) points along f.
    V3 u = f.x != 0 ? V3{0, f.x, 0} : f.y != 0 ? V3{0, 0, f.y} : V3{f.z, 0, 0};
    V3 v = f.x != 0 ? V3{0, 0, 1} : f.y != 0 ? V3{1, 0, 0} : V3{0, 1, 0};
    uint32_t first = static_cast<uint32_t>(m.positions.size());
    const float su[4] = {-1, 1, 1, -1}, sv[4] = {-1, -1, 1, 1};
    for (int c = 0; c < 4; ++c) {
      V3 p = centre + V3{f.x * h.x + (u.x * su[c] + v.x * sv[c]) * h.x, f.y * h.y + (u.y * su[c] + v.y * sv[c]) * h.y,
                         f.z * h.z + (u.z * su[c] + v.z * sv[c]) * h.z};
      m.positions.push_back(p);
      m.normals.push_back(f);
      m.colors.push_back(color);
      m.bone.push_back(bone);
    }
    for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) m.indices.push_back(first + i);
  }
}

MeshData Humanoid(const Palette& p) {
  MeshData m;
  const V3 dark{0.08f, 0.08f, 0.1f};
  Box(m, {0, 0.97f, 0}, {0.34f, 0.2f, 0.21f}, p.trousers, Hips);
  Box(m, {0, 1.26f, 0}, {0.38f, 0.44f, 0.23f}, p.shirt, Spine);
  Box(m, {0, 1.62f, 0}, {0.24f, 0.26f, 0.24f}, p.skin, Head);
  Box(m, {0, 1.765f, -0.01f}, {0.26f, 0.05f, 0.26f}, p.hair, Head);
  Box(m, {-0.055f, 1.64f, 0.122f}, {0.04f, 0.045f, 0.01f}, dark, Head);
  Box(m, {0.055f, 1.64f, 0.122f}, {0.04f, 0.045f, 0.01f}, dark, Head);
  for (int side = 0; side < 2; ++side) {
    const float s = side ? 1.0f : -1.0f;
    const int upperArm = side ? UpperArmR : UpperArmL, lowerArm = side ? LowerArmR : LowerArmL;
    const int upperLeg = side ? UpperLegR : UpperLegL, lowerLeg = side ? LowerLegR : LowerLegL;
    Box(m, {s * 0.235f, 1.29f, 0}, {0.1f, 0.28f, 0.1f}, p.shirt, upperArm);
    Box(m, {s * 0.24f, 1.02f, 0}, {0.085f, 0.28f, 0.085f}, p.skin, lowerArm);
    Box(m, {s * 0.09f, 0.69f, 0}, {0.13f, 0.44f, 0.14f}, p.trousers, upperLeg);
    Box(m, {s * 0.09f, 0.27f, 0}, {0.11f, 0.44f, 0.12f}, p.trousers, lowerLeg);
    Box(m, {s * 0.09f, 0.04f, 0.03f}, {0.12f, 0.08f, 0.21f}, p.shoes, lowerLeg);
  }
  return m;
}

template <class T>
void Append(std::vector<unsigned char>& buf, const T& value) {
  unsigned char bytes[sizeof(T)];
  std::memcpy(bytes, &value, sizeof(T));
  buf.insert(buf.end(), bytes, bytes + sizeof(T));
}

// Every mesh under its name, in one .gltf with one .bin. Skinned: all over one shared skin of
// kSkeleton, with vertex colours; otherwise plain meshes without joints, coloured by material.
void WriteGltf(const std::filesystem::path& gltf, const std::vector<MeshData>& meshes, const std::vector<std::string>& names,
               bool skinned) {
  std::vector<unsigned char> buf;
  json views = json::array(), accessors = json::array(), meshList = json::array(), nodes = json::array();
  // target: 34962 vertex data, 34963 indices, 0 neither (the bind matrices).
  auto view = [&](size_t offset, int target) {
    json v = {{"buffer", 0}, {"byteOffset", offset}, {"byteLength", buf.size() - offset}};
    if (target) v["target"] = target;
    views.push_back(v);
    return static_cast<int>(views.size() - 1);
  };
  auto accessor = [&](int v, int componentType, size_t count, const char* type) {
    accessors.push_back({{"bufferView", v}, {"componentType", componentType}, {"count", count}, {"type", type}});
    return static_cast<int>(accessors.size() - 1);
  };
  // The joints come first: node i is bone i.
  for (int b = 0; skinned && b < kBones; ++b) {
    V3 t = LocalHead(b);
    json node = {{"name", kSkeleton[b].name}, {"translation", json::array({-t.x, t.y, t.z})}};
    json children = json::array();
    for (int c = 0; c < kBones; ++c)
      if (kSkeleton[c].parent == b) children.push_back(c);
    if (!children.empty()) node["children"] = children;
    nodes.push_back(node);
  }
  // Inverse bind matrices (column-major): a bone at rest sits at its head, unturned.
  int ibm = -1;
  json scene = skinned ? json::array({0}) : json::array();
  if (skinned) {
    size_t ibmOffset = buf.size();
    for (int b = 0; b < kBones; ++b) {
      const V3 h = kSkeleton[b].head;
      const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, h.x, -h.y, -h.z, 1};  // mirrored x: -(-h.x)
      for (float f : m) Append(buf, f);
    }
    ibm = accessor(view(ibmOffset, 0), 5126, kBones, "MAT4");
  }
  for (size_t mi = 0; mi < meshes.size(); ++mi) {
    const MeshData& m = meshes[mi];
    V3 lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
    size_t off = buf.size();
    for (const V3& p : m.positions) {
      V3 q{-p.x, p.y, p.z};
      lo = {std::min(lo.x, q.x), std::min(lo.y, q.y), std::min(lo.z, q.z)};
      hi = {std::max(hi.x, q.x), std::max(hi.y, q.y), std::max(hi.z, q.z)};
      Append(buf, q.x), Append(buf, q.y), Append(buf, q.z);
    }
    int pos = accessor(view(off, 34962), 5126, m.positions.size(), "VEC3");
    accessors.back()["min"] = J(lo);
    accessors.back()["max"] = J(hi);
    off = buf.size();
    for (const V3& n : m.normals) Append(buf, -n.x), Append(buf, n.y), Append(buf, n.z);
    int nrm = accessor(view(off, 34962), 5126, m.normals.size(), "VEC3");
    json attributes = {{"POSITION", pos}, {"NORMAL", nrm}};
    if (skinned) {
      off = buf.size();
      for (const V3& c : m.colors) Append(buf, c.x), Append(buf, c.y), Append(buf, c.z), Append(buf, 1.0f);
      attributes["COLOR_0"] = accessor(view(off, 34962), 5126, m.colors.size(), "VEC4");
      off = buf.size();
      for (int b : m.bone) Append(buf, static_cast<uint16_t>(b)), Append(buf, uint16_t{0}), Append(buf, uint16_t{0}), Append(buf, uint16_t{0});
      attributes["JOINTS_0"] = accessor(view(off, 34962), 5123, m.bone.size(), "VEC4");
      off = buf.size();
      for (size_t i = 0; i < m.bone.size(); ++i) Append(buf, 1.0f), Append(buf, 0.0f), Append(buf, 0.0f), Append(buf, 0.0f);
      attributes["WEIGHTS_0"] = accessor(view(off, 34962), 5126, m.bone.size(), "VEC4");
    }
    off = buf.size();
    // Mirroring x turns the triangles over: two corners swap to keep their fronts.
    for (size_t t = 0; t + 2 < m.indices.size(); t += 3)
      Append(buf, m.indices[t]), Append(buf, m.indices[t + 2]), Append(buf, m.indices[t + 1]);
    int idx = accessor(view(off, 34963), 5125, m.indices.size(), "SCALAR");
    const std::string& name = names[mi];
    meshList.push_back({{"name", name},
                        {"primitives", json::array({{{"attributes", attributes}, {"indices", idx}, {"mode", 4}}})}});
    json node = {{"name", name}, {"mesh", mi}};
    if (skinned) node["skin"] = 0;
    nodes.push_back(node);
    scene.push_back(nodes.size() - 1);
  }
  json skinJoints = json::array();
  for (int b = 0; b < kBones; ++b) skinJoints.push_back(b);
  std::filesystem::path bin = gltf;
  bin.replace_extension(".bin");
  json doc = {{"asset", {{"version", "2.0"}, {"generator", "serpent_chargen"}}},
              {"scene", 0},
              {"scenes", json::array({{{"nodes", scene}}})},
              {"nodes", nodes},
              {"meshes", meshList},
              {"accessors", accessors},
              {"bufferViews", views},
              {"buffers", json::array({{{"byteLength", buf.size()}, {"uri", bin.filename().string()}}})}};
  if (skinned)
    doc["skins"] = json::array({{{"name", "Armature"}, {"joints", skinJoints}, {"inverseBindMatrices", ibm}, {"skeleton", 0}}});
  std::ofstream(gltf, std::ios::binary | std::ios::trunc) << doc.dump() << "\n";
  std::ofstream(bin, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(buf.data()),
                                                                 static_cast<std::streamsize>(buf.size()));
}

// ---- clips and state machines ------------------------------------------------------------

struct Track {
  int bone;
  std::vector<std::vector<float>> rotation;  // [t, x, y, z] degrees
  std::vector<std::vector<float>> position;  // [t, x, y, z] metres
};

json Clip(const char* name, float length, bool loop, const std::vector<Track>& tracks) {
  json curves = json::array();
  for (const Track& t : tracks) {
    json c = {{"path", BonePath(t.bone)}};
    if (!t.rotation.empty()) c["rotation"] = t.rotation;
    if (!t.position.empty()) c["position"] = t.position;
    curves.push_back(c);
  }
  return {{"type", "AnimationClip"}, {"name", name}, {"length", length}, {"loop", loop}, {"curves", curves}};
}

// Arms hang down at rest; turning about z by +a lifts the right arm outwards (-a the left).
std::vector<std::pair<std::string, json>> Clips() {
  std::vector<std::pair<std::string, json>> out;
  out.push_back({"Idle", Clip("Idle", 2.4f, true,
                              {{Hips, {}, {{0, 0, 0, 0}, {1.2f, 0, -0.012f, 0}, {2.4f, 0, 0, 0}}},
                               {Spine, {{0, 1, 0, 0}, {1.2f, -1.5f, 0, 0}, {2.4f, 1, 0, 0}}, {}},
                               {Head, {{0, 0, -4, 0}, {1.2f, 2, 5, 0}, {2.4f, 0, -4, 0}}, {}},
                               {UpperArmL, {{0, 0, 0, -4}, {1.2f, 0, 0, -7}, {2.4f, 0, 0, -4}}, {}},
                               {UpperArmR, {{0, 0, 0, 4}, {1.2f, 0, 0, 7}, {2.4f, 0, 0, 4}}, {}}})});
  out.push_back({"Wave", Clip("Wave", 1.6f, false,
                              {{UpperArmR, {{0, 0, 0, 0}, {0.3f, 0, 0, 150}, {1.3f, 0, 0, 150}, {1.6f, 0, 0, 0}}, {}},
                               {LowerArmR,
                                {{0, 0, 0, 0}, {0.3f, 0, 0, 10}, {0.55f, 0, 0, -25}, {0.8f, 0, 0, 25}, {1.05f, 0, 0, -25},
                                 {1.3f, 0, 0, 10}, {1.6f, 0, 0, 0}},
                                {}},
                               {Head, {{0, 0, 0, 0}, {0.3f, 0, 0, -6}, {1.3f, 0, 0, -6}, {1.6f, 0, 0, 0}}, {}}})});
  out.push_back({"Cheer", Clip("Cheer", 1.0f, true,
                               {{Hips, {}, {{0, 0, 0, 0}, {0.25f, 0, 0.09f, 0}, {0.5f, 0, 0, 0}, {0.75f, 0, 0.09f, 0}, {1, 0, 0, 0}}},
                                {UpperArmL, {{0, 0, 0, -150}, {0.25f, 0, 0, -165}, {0.5f, 0, 0, -150}, {0.75f, 0, 0, -165}, {1, 0, 0, -150}}, {}},
                                {UpperArmR, {{0, 0, 0, 150}, {0.25f, 0, 0, 165}, {0.5f, 0, 0, 150}, {0.75f, 0, 0, 165}, {1, 0, 0, 150}}, {}},
                                {LowerArmL, {{0, 0, 0, -15}}, {}},
                                {LowerArmR, {{0, 0, 0, 15}}, {}},
                                {Head, {{0, -10, 0, 0}}, {}}})});
  out.push_back({"Fall", Clip("Fall", 0.5f, false,
                              {{Spine, {{0, 0, 0, 0}, {0.5f, -25, 0, 0}}, {}},
                               {UpperArmL, {{0, 0, 0, 0}, {0.5f, -60, 0, -70}}, {}},
                               {UpperArmR, {{0, 0, 0, 0}, {0.5f, -60, 0, 70}}, {}},
                               {Head, {{0, 0, 0, 0}, {0.5f, -20, 0, 0}}, {}}})});
  // A stroll: thighs swing ±25 degrees about x (negative forward), each knee bends as its leg
  // swings through, the arms swing against the legs and the hips bob twice a stride.
  out.push_back({"Walk", Clip("Walk", 1.0f, true,
                              {{Hips, {}, {{0, 0, 0, 0}, {0.25f, 0, 0.025f, 0}, {0.5f, 0, 0, 0}, {0.75f, 0, 0.025f, 0}, {1, 0, 0, 0}}},
                               {UpperLegL, {{0, -25, 0, 0}, {0.5f, 25, 0, 0}, {1, -25, 0, 0}}, {}},
                               {UpperLegR, {{0, 25, 0, 0}, {0.5f, -25, 0, 0}, {1, 25, 0, 0}}, {}},
                               {LowerLegL, {{0, 5, 0, 0}, {0.5f, 5, 0, 0}, {0.75f, 40, 0, 0}, {1, 5, 0, 0}}, {}},
                               {LowerLegR, {{0, 5, 0, 0}, {0.25f, 40, 0, 0}, {0.5f, 5, 0, 0}, {1, 5, 0, 0}}, {}},
                               {UpperArmL, {{0, 20, 0, -4}, {0.5f, -20, 0, -4}, {1, 20, 0, -4}}, {}},
                               {UpperArmR, {{0, -20, 0, 4}, {0.5f, 20, 0, 4}, {1, -20, 0, 4}}, {}},
                               {Spine, {{0, 3, 0, 0}}, {}}})});
  // Getting up from a crouch: thighs forward, shins back, the body bent over them, then up.
  out.push_back({"WakeUp", Clip("WakeUp", 1.5f, false,
                                {{Hips, {}, {{0, 0, -0.42f, 0}, {0.5f, 0, -0.38f, 0}, {1.5f, 0, 0, 0}}},
                                 {Spine, {{0, 50, 0, 0}, {0.6f, 40, 0, 0}, {1.5f, 0, 0, 0}}, {}},
                                 {Head, {{0, -30, 0, 0}, {0.6f, -20, 0, 0}, {1.5f, 0, 0, 0}}, {}},
                                 {UpperLegL, {{0, -95, 0, 0}, {0.5f, -85, 0, 0}, {1.5f, 0, 0, 0}}, {}},
                                 {UpperLegR, {{0, -95, 0, 0}, {0.5f, -85, 0, 0}, {1.5f, 0, 0, 0}}, {}},
                                 {LowerLegL, {{0, 110, 0, 0}, {0.5f, 100, 0, 0}, {1.5f, 0, 0, 0}}, {}},
                                 {LowerLegR, {{0, 110, 0, 0}, {0.5f, 100, 0, 0}, {1.5f, 0, 0, 0}}, {}},
                                 {UpperArmL, {{0, -40, 0, -10}, {1.5f, 0, 0, 0}}, {}},
                                 {UpperArmR, {{0, -40, 0, 10}, {1.5f, 0, 0, 0}}, {}}})});
  return out;
}

json Controller(const char* defaultState) {
  auto clip = [](const char* n) { return std::string("characters/clips/") + n + ".asset.json"; };
  json states = json::array();
  for (const char* s : {"Idle", "Wave", "Cheer", "Fall", "WakeUp", "Walk"}) states.push_back({{"name", s}, {"clip", clip(s)}});
  return {{"type", "AnimatorController"},
          {"defaultState", defaultState},
          {"triggers", json::array({"Wave", "Cheer", "Fall"})},
          {"states", states},
          {"transitions", json::array({{{"from", "Idle"}, {"to", "Wave"}, {"trigger", "Wave"}, {"duration", 0.2}},
                                       {{"from", "Idle"}, {"to", "Cheer"}, {"trigger", "Cheer"}, {"duration", 0.2}},
                                       {{"from", "Wave"}, {"to", "Idle"}, {"exitTime", 1}, {"duration", 0.25}},
                                       {{"from", "WakeUp"}, {"to", "Idle"}, {"exitTime", 1}, {"duration", 0.3}},
                                       {{"from", "Any"}, {"to", "Fall"}, {"trigger", "Fall"}, {"duration", 0.1}}})}};
}

// ---- the character template -------------------------------------------------------------------

struct Part {
  int bone;
  float mass;
  const char* shape;  // "capsule" or "sphere"
  V3 centre;          // local to the bone
  float radius, height;
  int direction;  // capsule axis: 0 x, 1 y, 2 z
  // The joint to its parent (none for the hips).
  V3 axis, swingAxis;
  float lowTwist, highTwist, swing1, swing2, friction;
};

// Knees and elbows bend one way about x (their twist range), shoulders, hips, neck and waist
// swing within a cone. The joint reads its angles twist first, then the swing about the swing
// axis, then the one across both, and cannot take the middle one to a right angle: the big
// movements (a thigh lifted to a crouch, an arm raised to cheer) go on the last axis, and every
// clip's pose stays inside its limits, so a character knocked over mid-clip starts out legal.
// The parts' masses below are a person's shares in kilograms; the ragdoll weighs a quarter of
// that, a few snake segments' worth, so a snake that runs into a fallen character bowls it over
// instead of stalling against fifty kilograms lying on the road.
constexpr float kPartMassScale = 0.25f;
const Part kParts[kBones] = {
    {Hips, 10, "capsule", {0, 0.02f, 0}, 0.11f, 0.36f, 0, {}, {}, 0, 0, 0, 0, 0},
    {Spine, 12, "capsule", {0, 0.2f, 0}, 0.15f, 0.46f, 1, {0, 1, 0}, {1, 0, 0}, -15, 15, 30, 20, 1.5f},
    {Head, 4, "sphere", {0, 0.14f, 0}, 0.14f, 0, 1, {0, 1, 0}, {1, 0, 0}, -40, 40, 30, 30, 0.6f},
    {UpperArmL, 2, "capsule", {0, -0.13f, 0}, 0.055f, 0.3f, 1, {0, -1, 0}, {1, 0, 0}, -30, 30, 70, 165, 0.6f},
    {LowerArmL, 1.5f, "capsule", {0, -0.13f, 0}, 0.045f, 0.3f, 1, {1, 0, 0}, {0, 1, 0}, -120, 0, 5, 5, 0.6f},
    {UpperArmR, 2, "capsule", {0, -0.13f, 0}, 0.055f, 0.3f, 1, {0, -1, 0}, {1, 0, 0}, -30, 30, 70, 165, 0.6f},
    {LowerArmR, 1.5f, "capsule", {0, -0.13f, 0}, 0.045f, 0.3f, 1, {1, 0, 0}, {0, 1, 0}, -120, 0, 5, 5, 0.6f},
    {UpperLegL, 7, "capsule", {0, -0.21f, 0}, 0.07f, 0.44f, 1, {0, -1, 0}, {0, 0, 1}, -20, 20, 30, 100, 1.5f},
    {LowerLegL, 5, "capsule", {0, -0.22f, 0.01f}, 0.065f, 0.5f, 1, {1, 0, 0}, {0, 1, 0}, 0, 120, 5, 5, 1.5f},
    {UpperLegR, 7, "capsule", {0, -0.21f, 0}, 0.07f, 0.44f, 1, {0, -1, 0}, {0, 0, 1}, -20, 20, 30, 100, 1.5f},
    {LowerLegR, 5, "capsule", {0, -0.22f, 0.01f}, 0.065f, 0.5f, 1, {1, 0, 0}, {0, 1, 0}, 0, 120, 5, 5, 1.5f},
};

struct Zone {
  const char* name;
  int bone;
  const char* kind;
  V3 centre;
  float radius;
};
const Zone kZones[] = {
    {"HeadZone", Head, "Head", {0, 0.14f, 0}, 0.16f},
    {"TorsoZone", Spine, "Tors", {0, 0.2f, 0}, 0.22f},
    {"LegZone.L", UpperLegL, "Legs", {0, -0.2f, 0}, 0.12f},
    {"LegZone.R", UpperLegR, "Legs", {0, -0.2f, 0}, 0.12f},
};

json Ref(const std::string& path) { return {{"ref", path}}; }

json BoneObject(int b) {
  const Part& p = kParts[b];
  json components = json::array();
  components.push_back({{"type", "RigidBody"}, {"mass", p.mass * kPartMassScale}, {"drag", 0.05}, {"angularDrag", 0.5}, {"isKinematic", true}});
  if (std::string(p.shape) == "sphere")
    components.push_back({{"type", "SphereCollider"}, {"center", J(p.centre)}, {"radius", p.radius}});
  else
    components.push_back({{"type", "CapsuleCollider"}, {"center", J(p.centre)}, {"radius", p.radius}, {"height", p.height},
                          {"direction", p.direction}});
  if (kSkeleton[b].parent >= 0)
    components.push_back({{"type", "CharacterJoint"}, {"connectedBody", Ref(BonePath(kSkeleton[b].parent))},
                          {"axis", J(p.axis)}, {"swingAxis", J(p.swingAxis)}, {"lowTwistLimit", p.lowTwist},
                          {"highTwistLimit", p.highTwist}, {"swing1Limit", p.swing1}, {"swing2Limit", p.swing2},
                          {"friction", p.friction}});
  json children = json::array();
  for (const Zone& z : kZones)
    if (z.bone == b)
      children.push_back({{"name", z.name},
                          {"transform", {{"position", J(z.centre)}}},
                          {"components", json::array({{{"type", "SphereCollider"}, {"radius", z.radius}, {"isTrigger", true}},
                                                      {{"type", "HitPoint"}, {"hitPointType", z.kind}, {"pointRadius", z.radius},
                                                       {"m_collider", Ref(BonePath(b) + "/" + z.name)},
                                                       {"onHit", "audio/sets/Hits.asset.json"}}})}});
  for (int c = 0; c < kBones; ++c)
    if (kSkeleton[c].parent == b) children.push_back(BoneObject(c));
  json o = {{"name", kSkeleton[b].name}, {"layer", "Ragdoll"}, {"transform", {{"position", J(LocalHead(b))}}},
            {"components", components}};
  if (!children.empty()) o["children"] = children;
  return o;
}

json Template(const std::string& name, const std::string& mesh, const std::string& controller, bool walks = false) {
  json joints = json::array(), bodies = json::array(), colliders = json::array(), bones = json::array(), zones = json::array();
  for (int b = 0; b < kBones; ++b) {
    joints.push_back(Ref(BonePath(b)));
    bodies.push_back(Ref(BonePath(b)));
    colliders.push_back(Ref(BonePath(b)));
    bones.push_back(Ref(BonePath(b)));
  }
  for (const Zone& z : kZones) zones.push_back(Ref(BonePath(z.bone) + "/" + z.name));
  json components = json::array(
      {{{"type", "RigidBody"}, {"mass", 60}, {"isKinematic", true}},
       {{"type", "CapsuleCollider"}, {"center", J({0, 0.88f, 0})}, {"radius", 0.3}, {"height", 1.76}, {"isTrigger", true}},
       {{"type", "Animator"}, {"controller", controller}},
       {{"type", "JointsManager"}, {"Joints", joints}, {"RBJoints", bodies}, {"RBCollider", colliders},
        {"targetBody", Ref(".")}, {"targetCollider", Ref(".")}, {"m_animator", Ref(".")},
        {"useCustomLayerMask", true}, {"layer", 13}},
       {{"type", "RagdollCharacter"}, {"jointsManager", Ref(".")}, {"m_points", zones}, {"minHitSpeed", 2},
        {"hitVelocityScale", 0.8}, {"hitLift", 0.5}, {"hitSideways", 0.4}, {"wakeUpDelay", 2}}});
  if (walks) components.push_back({{"type", "WayPointWalker"}, {"jointsManager", Ref(".")}, {"speed", 1.4}, {"loop", true}});
  json body = {{"name", "Body"},
               {"components", json::array({{{"type", "SkinnedMeshRenderer"}, {"sharedMesh", mesh},
                                            {"material", "characters/materials/Character.asset.json"},
                                            {"bones", bones}, {"rootBone", Ref("Hips")}}})}};
  return {{"name", name}, {"layer", "Character"}, {"components", components}, {"children", json::array({body, BoneObject(Hips)})}};
}

// ---- the cart ------------------------------------------------------------------------------

// A convex prism: the polygon `profile` (z, y; counter-clockwise) extruded across x from −halfX to
// +halfX, flat-shaded, so the fracture can cut it along its hull.
MeshData Prism(const std::vector<std::pair<float, float>>& profile, float halfX) {
  MeshData m;
  auto face = [&](const std::vector<V3>& corners, V3 normal) {
    const uint32_t first = static_cast<uint32_t>(m.positions.size());
    for (const V3& c : corners) {
      m.positions.push_back(c);
      m.normals.push_back(normal);
    }
    for (uint32_t i = 1; i + 1 < corners.size(); ++i) {
      // Fronts face outwards, whichever way the corners run.
      V3 a = corners[0], b = corners[i], c = corners[i + 1], e1 = b - a, e2 = c - a;
      V3 n{e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z, e1.x * e2.y - e1.y * e2.x};
      const bool front = n.x * normal.x + n.y * normal.y + n.z * normal.z > 0;
      m.indices.insert(m.indices.end(), {first, first + (front ? i : i + 1), first + (front ? i + 1 : i)});
    }
  };
  const size_t n = profile.size();
  for (size_t i = 0; i < n; ++i) {
    auto [z0, y0] = profile[i];
    auto [z1, y1] = profile[(i + 1) % n];
    const float dz = z1 - z0, dy = y1 - y0, len = std::sqrt(dz * dz + dy * dy);
    face({{-halfX, y0, z0}, {halfX, y0, z0}, {halfX, y1, z1}, {-halfX, y1, z1}}, {0, -dz / len, dy / len});
  }
  for (float side : {-1.0f, 1.0f}) {
    std::vector<V3> cap;
    for (auto [z, y] : profile) cap.push_back({side * halfX, y, z});
    face(cap, {side, 0, 0});
  }
  return m;
}

// The bed: 3.8 m across the road, 2.7 m along it, 0.65 m deep, its nose chamfered below and its
// tail above; centred on its object.
MeshData CartBed() { return Prism({{-1.35f, -0.2f}, {-1.2f, -0.325f}, {1.2f, -0.325f}, {1.45f, -0.1f}, {1.45f, 0.325f}, {-1.35f, 0.325f}}, 1.9f); }

json Mesh(const std::string& name, const std::string& primitive, json params) {
  json m = {{"type", "Mesh"}, {"name", name}, {"primitive", primitive}};
  m.update(params);
  return m;
}

json Decoration(const std::string& name, V3 position, V3 rotation, const std::string& mesh, const std::string& material) {
  return {{"name", name},
          {"transform", {{"position", J(position)}, {"rotation", J(rotation)}}},
          {"components", json::array({{{"type", "MeshFilter"}, {"sharedMesh", mesh}}, {{"type", "MeshRenderer"}, {"sharedMaterial", material}}})}};
}

// Seats for six passengers in two columns across the bed, three rows along it; the bed is the
// prop that only a fat snake breaks, the wheels, rails and front board fly off with it.
json CartTemplate() {
  const std::string wheel = "world/meshes/CartWheel.asset.json", rail = "world/meshes/CartRail.asset.json",
                    board = "world/meshes/CartBoard.asset.json", metal = "world/materials/DarkMetal.asset.json",
                    wood = "world/materials/BridgeWood.asset.json";
  json children = json::array(), loose = json::array();
  auto add = [&](json o) {
    loose.push_back(Ref(o["name"].get<std::string>()));
    children.push_back(std::move(o));
  };
  for (float x : {-1.55f, 1.55f})
    for (float z : {-0.85f, 0.85f})
      add(Decoration(std::string("Wheel ") + (z < 0 ? "R" : "F") + (x < 0 ? "L" : "R"), {x, 0.25f, z}, {0, 0, 90}, wheel, metal));
  add(Decoration("Rail L", {-1.8f, 1.0f, 0}, {0, 0, 0}, rail, wood));
  add(Decoration("Rail R", {1.8f, 1.0f, 0}, {0, 0, 0}, rail, wood));
  add(Decoration("Front board", {0, 1.1f, 1.3f}, {0, 0, 0}, board, wood));
  json templates = json::array();
  for (const Palette& p : kPalettes) templates.push_back(std::string("characters/CheeringCharacter") + p.name + ".template.json");
  json bed = {{"name", "Bed"},
              {"transform", {{"position", J({0, 0.525f, 0})}}},
              {"components",
               json::array({{{"type", "MeshFilter"}, {"sharedMesh", "world/meshes/CartBed.asset.json"}},
                            {{"type", "MeshRenderer"}, {"sharedMaterial", "world/materials/CartPaint.asset.json"}},
                            // Down to the road: a head low on the road strikes the bed, not the wheels.
                            {{"type", "BoxCollider"}, {"center", J({0, -0.05f, 0.05f})}, {"size", J({3.8f, 0.75f, 2.8f})}},
                            {{"type", "MeshFracture"}, {"voronoiSettings", {{"cellCount", 26}, {"centerBias", 0.3}}}, {"seed", 11}},
                            {{"type", "Destructionobject"}, {"destruction", "audio/sets/Destruction.asset.json"}, {"destroyOnCollide", false}},
                            {{"type", "Obstacle"}, {"obstacleType", "Wall"}},
                            {{"type", "PassengerVehicle"}, {"passengersGenerator", Ref(".")}, {"passengerTemplates", templates},
                             {"passengersCount", 6}, {"looseParts", loose}}})}};
  children.insert(children.begin(), bed);
  return {{"name", "Cart"},
          {"components", json::array({{{"type", "PassengersGenerator"}, {"width_step_offset", J({1.6f, 0.8f, -0.8f})},
                                       {"y", 0.85}, {"maxPassengers", 6}, {"initPassengers", 6}}})},
          {"children", children}};
}

// A character pacing across the road between two way points inside its curbs (the wide road is
// 3.6 m across), so its feet stay on the road; its route is the crossing, so crossings share no
// marks.
json CrossingTemplate() {
  auto point = [](const char* name, float x) {
    return json{{"name", name}, {"transform", {{"position", J({x, 0, 0})}}}, {"components", json::array({{{"type", "WayPoint"}}})}};
  };
  return {{"name", "CharacterCrossing"},
          {"children", json::array({point("Way point L", -1.5f), point("Way point R", 1.5f),
                                    {{"template", "characters/WalkingCharacterGreen.template.json"},
                                     {"name", "Walker"},
                                     {"transform", {{"position", J({-1.5f, 0, 0})}, {"rotation", J({0, 90, 0})}}}}})}};
}

void Write(const std::filesystem::path& path, const json& doc) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) throw std::runtime_error("cannot write " + path.string());
  out << doc.dump(1) << "\n";
}

}  // namespace

int main(int argc, char** argv) {
  try {
    std::filesystem::path assets = argc > 1 ? argv[1] : CHARGEN_DEFAULT_ASSETS;
    std::filesystem::path dir = assets / "characters";
    std::filesystem::create_directories(dir / "meshes");
    std::vector<MeshData> meshes;
    std::vector<std::string> names;
    for (const Palette& p : kPalettes) {
      meshes.push_back(Humanoid(p));
      names.push_back(std::string("Humanoid") + p.name);
    }
    WriteGltf(dir / "meshes/Humanoid.gltf", meshes, names, true);
    for (const Palette& p : kPalettes)
      Write(dir / "meshes" / (std::string("Humanoid") + p.name + ".asset.json"),
            {{"type", "Mesh"}, {"gltf", "characters/meshes/Humanoid.gltf"}, {"mesh", std::string("Humanoid") + p.name}});
    // Colours come from the mesh; the material only lights them.
    Write(dir / "materials/Character.asset.json",
          {{"type", "Material"}, {"shader", "Lit"}, {"colors", {{"_BaseColor", json::array({1, 1, 1, 1})}}}});
    for (auto& [name, clip] : Clips()) Write(dir / "clips" / (name + ".asset.json"), clip);
    Write(dir / "CharacterAnimator.asset.json", Controller("Idle"));
    Write(dir / "CheeringAnimator.asset.json", Controller("Cheer"));
    for (const Palette& p : kPalettes) {
      std::string mesh = std::string("characters/meshes/Humanoid") + p.name + ".asset.json";
      Write(dir / (std::string("Character") + p.name + ".template.json"),
            Template(std::string("Character") + p.name, mesh, "characters/CharacterAnimator.asset.json"));
      Write(dir / (std::string("WalkingCharacter") + p.name + ".template.json"),
            Template(std::string("WalkingCharacter") + p.name, mesh, "characters/CharacterAnimator.asset.json", true));
      Write(dir / (std::string("CheeringCharacter") + p.name + ".template.json"),
            Template(std::string("CheeringCharacter") + p.name, mesh, "characters/CheeringAnimator.asset.json"));
    }
    const std::filesystem::path world = assets / "world";
    WriteGltf(world / "meshes/Cart.gltf", {CartBed()}, {"CartBed"}, false);
    Write(world / "meshes/CartBed.asset.json", {{"type", "Mesh"}, {"gltf", "world/meshes/Cart.gltf"}, {"mesh", "CartBed"}});
    Write(world / "meshes/CartWheel.asset.json", Mesh("CartWheel", "cylinder", {{"radius", 0.25}, {"height", 0.16}, {"segments", 14}}));
    Write(world / "meshes/CartRail.asset.json", Mesh("CartRail", "box", {{"size", J({0.1f, 0.3f, 2.6f})}}));
    Write(world / "meshes/CartBoard.asset.json", Mesh("CartBoard", "box", {{"size", J({3.7f, 0.5f, 0.1f})}}));
    Write(world / "materials/CartPaint.asset.json", {{"type", "Material"}, {"shader", "Lit"}, {"colors", {{"_BaseColor", "#D8572A"}}}});
    Write(world / "Cart.template.json", CartTemplate());
    Write(world / "CharacterCrossing.template.json", CrossingTemplate());
    std::cout << "characters and the cart written to " << assets << "\n";
  } catch (const std::exception& e) {
    std::cerr << "serpent_chargen: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
