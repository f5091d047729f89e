// serpent_levelgen: lays out the game's twelve locations and writes them, with the track meshes
// they bend, into the assets folder:
//   levels/meshes/TrackMeshes.gltf        the wide road, the narrow road "Plane.003", the start
//                                         "Road_start" and the wide-to-narrow "small_Road_connector"
//   levels/LocationNN.template.json       one template per location, in level order
// and prints each location's length, narrow stretches and food.
//
// Every main spline starts at the origin heading +z (the snake waits there); the road's floor
// lies 0.45 m below the spline, so a fat segment (0.45 m radius) rides with its centre on it.
// From the third location on an early narrow stretch is long enough that a snake that never
// thins loses its body there (see the printed model); every location is won by thinning on the
// narrow pieces, which are the only things on the track that cost segments.
//
// Usage: serpent_levelgen [assets folder]
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/levelgen/Course.h"
#include "tools/levelgen/RoadMesh.h"

using namespace levelgen;
namespace fs = std::filesystem;

namespace {

// Road sizes (m). The narrow channel (1.0 m between its walls) lets a thin segment (0.48 m
// across) through with room on both sides and is too tight for a fat, weaving one (0.9 m).
constexpr float kSurface = -0.45f;
const Profile kWide{1.8f, 0.3f, 0.25f, 0.35f, kSurface};
const Profile kNarrow{0.5f, 0.7f, 0.2f, 0.35f, kSurface};
constexpr float kGap = 2.0f;          // connector length between wide and narrow pieces
// The first piece begins here, its first node with a short arm: the game's start node at the
// origin leaves backwards (towards −z), and the farther and the straighter the first node, the
// less the spline dips behind the origin before it turns forward.
constexpr float kFirstNodeZ = 8.0f;
constexpr float kFirstArm = 1.0f;
constexpr float kStartBackZ = -6.0f;  // room behind the origin for the waiting snake

// The model of a snake that never thins, printed for each location: it starts with four body
// segments, eats the food (15 m, then every 8 m) and, fat on a narrow piece, loses a segment
// every 0.3 s at most; at its 5 m/s speed cap that is one per 1.5 m, taken here at half that
// rate for the time it spends off the walls.
constexpr float kMetresPerScrape = 3.0f;
constexpr int kStartBody = 4;

struct Theme {
  const char* set;       // material set
  const char* water;     // water material
  const char* scenery[2];
};
const Theme kMeadow{"levels/sets/Meadow.asset.json", "levels/materials/MeadowWater.asset.json",
                    {"levels/scenery/Tree.template.json", "levels/scenery/Bush.template.json"}};
const Theme kCanyon{"levels/sets/Canyon.asset.json", "levels/materials/CanyonWater.asset.json",
                    {"levels/scenery/Rock.template.json", "levels/scenery/Mesa.template.json"}};
const Theme kSkyline{"levels/sets/Skyline.asset.json", "levels/materials/SkylineWater.asset.json",
                     {"levels/scenery/Tower.template.json", "levels/scenery/Tree.template.json"}};

struct LocationSpec {
  const Theme* theme;
  std::vector<PieceSpec> pieces;
};

PieceSpec W(std::vector<Move> m) { return {false, std::move(m)}; }
PieceSpec N(std::vector<Move> m) { return {true, std::move(m)}; }

// In level order. Pieces alternate wide and narrow, begin and end on a straight, and never turn
// the course back towards the start.
std::vector<LocationSpec> Locations() {
  return {
      // 1: one short narrow piece to learn on.
      {&kMeadow,
       {W({S(6), R(30, 20), S(5), L(30, 20), S(6)}),
        N({S(8)}),
        W({S(6), L(25, 22), S(8)})}},
      // 2: two narrow pieces, a first climb.
      {&kMeadow,
       {W({S(4), L(35, 18), S(4), R(35, 18), S(4)}),
        N({S(6), R(15, 30), S(4)}),
        W({S(5), Up(14, 1.5f), S(4)}),
        N({S(6)}),
        W({S(5), R(20, 20), S(6)})}},
      // 3: the first narrow stretch a fat snake does not survive.
      {&kMeadow,
       {W({S(4), R(20, 25), S(4)}),
        N({S(8), L(20, 30), S(8), R(20, 30), S(8)}),
        W({S(5), Up(14, 1.5f), R(40, 18), S(4)}),
        N({S(8)}),
        W({S(5), L(20, 20), S(6)})}},
      // 4
      {&kMeadow,
       {W({S(4), L(25, 20), S(4)}),
        N({S(8), R(25, 28), S(8), L(25, 28), S(6)}),
        W({S(5), Down(14, 1.5f), L(45, 16), S(4)}),
        N({S(6), L(15, 30), S(8)}),
        W({S(5), Up(14, 1.5f), S(6)})}},
      // 5: canyon, hillier.
      {&kCanyon,
       {W({S(4), R(30, 18), S(4)}),
        N({S(8), L(30, 26), S(8), R(15, 30), S(8)}),
        W({S(5), Up(16, 2), L(40, 18), S(4), Down(16, 2), S(4)}),
        N({S(10), R(20, 30), S(6)}),
        W({S(5), R(45, 16), S(6)})}},
      // 6
      {&kCanyon,
       {W({S(4), L(20, 22), S(4)}),
        N({S(10), R(25, 28), S(8), L(25, 28), S(8)}),
        W({S(5), Up(18, 2.5f), R(55, 16), S(4), Down(18, 2.5f), S(4)}),
        N({S(8), L(30, 26), S(6), R(30, 26), S(5)}),
        W({S(5), L(35, 18), S(6)})}},
      // 7
      {&kCanyon,
       {W({S(4), R(25, 20), S(4)}),
        N({S(10), L(25, 26), S(8), R(25, 26), S(8)}),
        W({S(5), Down(16, 2), L(45, 16), S(4), Up(16, 2), S(4)}),
        N({S(8), R(20, 28), S(8), L(35, 28), S(6)}),
        W({S(5), R(40, 18), S(5)}),
        N({S(10)}),
        W({S(5), L(20, 22), S(8)})}},
      // 8
      {&kCanyon,
       {W({S(4), L(30, 18), S(4)}),
        N({S(10), R(35, 26), S(8), L(25, 26), S(8)}),
        W({S(5), Up(18, 2.5f), S(4), R(50, 16), Down(18, 2.5f), S(4)}),
        N({S(8), L(20, 28), S(8), R(30, 28), S(6)}),
        W({S(5), R(40, 18), S(5), L(25, 18), S(5)}),
        N({S(12), L(15, 30), S(6)}),
        W({S(5), R(25, 22), S(8)})}},
      // 9: skyline, long and high.
      {&kSkyline,
       {W({S(4), R(20, 20), S(4)}),
        N({S(10), L(30, 26), S(8), R(30, 26), S(10)}),
        W({S(5), Up(18, 2.5f), S(4), L(55, 16), S(4), Up(16, 2), S(4)}),
        N({S(10), R(25, 28), S(8), L(25, 28), S(6)}),
        W({S(5), R(45, 18), S(5), Down(18, 2.5f), S(4)}),
        N({S(12), L(20, 30), S(8)}),
        W({S(5), L(35, 18), S(5), R(30, 18), S(6)})}},
      // 10
      {&kSkyline,
       {W({S(4), L(25, 20), S(4)}),
        N({S(10), R(30, 26), S(8), L(30, 26), S(10)}),
        W({S(5), Up(18, 2.5f), S(4), R(60, 16), S(4), L(30, 16), S(4)}),
        N({S(10), L(20, 28), S(10), R(20, 28), S(8)}),
        W({S(5), Down(18, 2.5f), S(4), L(45, 18), S(5)}),
        N({S(14), R(25, 30), S(8)}),
        W({S(5), R(25, 18), S(4), Up(16, 2), S(4)}),
        N({S(10)}),
        W({S(5), L(20, 22), S(8)})}},
      // 11
      {&kSkyline,
       {W({S(4), R(30, 18), S(4)}),
        N({S(10), L(35, 26), S(10), R(35, 26), S(10)}),
        W({S(5), Up(20, 3), S(4), L(55, 16), S(4), R(30, 16), S(4)}),
        N({S(12), R(20, 28), S(10), L(30, 28), S(8)}),
        W({S(5), Down(20, 3), S(4), R(45, 18), S(5)}),
        N({S(14), L(25, 30), S(10)}),
        W({S(5), L(40, 18), S(5), Up(16, 2), S(4)}),
        N({S(10), R(20, 28), S(8)}),
        W({S(5), R(20, 22), S(8)})}},
      // 12: the longest.
      {&kSkyline,
       {W({S(4), L(30, 18), S(4)}),
        N({S(12), R(35, 26), S(10), L(35, 26), S(10)}),
        W({S(5), Up(20, 3), S(4), R(60, 16), S(4)}),
        N({S(12), L(25, 28), S(10), R(25, 28), S(10)}),
        W({S(5), Down(20, 3), S(4), L(50, 18), S(4)}),
        N({S(14), R(30, 30), S(10)}),
        W({S(5), R(45, 18), S(5), L(25, 18), S(5)}),
        N({S(12), L(30, 28), S(8), R(15, 28), S(6)}),
        W({S(5), L(25, 22), S(10)})}},
  };
}

// --- text of the data files -----------------------------------------------------------------

std::string Num(float v) {
  float r = std::round(v * 1000.0f) / 1000.0f;
  if (r == 0) r = 0;  // no "-0"
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.3f", r);
  std::string s = buf;
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s;
}
std::string Vec(const Vector3& v) { return "[" + Num(v.x) + ", " + Num(v.y) + ", " + Num(v.z) + "]"; }
std::string Str(const std::string& s) { return "\"" + s + "\""; }

// A point in the frame of an object at `origin` turned by `yaw` degrees about y.
Vector3 ToLocal(const Vector3& p, const Vector3& origin, float yaw) {
  Vector3 d = p - origin;
  float r = -yaw * 3.14159265358979f / 180.0f;
  return Vector3(d.x * std::cos(r) + d.z * std::sin(r), d.y, -d.x * std::sin(r) + d.z * std::cos(r));
}

std::string TransformText(const Vector3& position, float yaw) {
  return "\"transform\": {\"position\": " + Vec(position) + ", \"rotation\": [0, " + Num(yaw) + ", 0]}";
}

std::string PieceText(const Piece& piece, int number) {
  const Vector3 origin = piece.nodes.front().position;
  std::ostringstream s;
  char name[64];
  std::snprintf(name, sizeof name, "Track %02d %s", number, piece.narrow ? "narrow" : "wide");
  s << "    {\"name\": " << Str(name) << ", \"layer\": \"Track\", " << TransformText(origin, piece.yaw) << ",\n";
  s << "     \"components\": [\n";
  s << "       {\"type\": \"Spline\", \"nodes\": [\n";
  for (size_t i = 0; i < piece.nodes.size(); ++i) {
    s << "         {\"position\": " << Vec(ToLocal(piece.nodes[i].position, origin, piece.yaw))
      << ", \"direction\": " << Vec(ToLocal(piece.nodes[i].direction, origin, piece.yaw)) << "}"
      << (i + 1 < piece.nodes.size() ? "," : "") << "\n";
  }
  s << "       ]},\n";
  s << "       {\"type\": \"TrackTiling\", \"mesh\": "
    << Str(piece.narrow ? "levels/meshes/RoadNarrow.asset.json" : "levels/meshes/RoadWide.asset.json")
    << ", \"mode\": \"StretchToInterval\"}\n";
  s << "     ],\n";
  // The tiling's bent copy, ready to be filled when the location is prepared.
  s << "     \"children\": [{\"name\": \"generated by TrackTiling\", \"layer\": \"Track\", \"children\": [\n";
  s << "       {\"name\": \"segment 1 mesh\", \"layer\": \"Track\", \"static\": true, \"components\": [{\"type\": "
       "\"MeshFilter\"}, {\"type\": \"MeshRenderer\"}, {\"type\": \"MeshBender\"}, {\"type\": \"MeshCollider\", "
       "\"enabled\": false}]}]}]}";
  return s.str();
}

std::string FixedMeshText(const std::string& name, const Vector3& position, float yaw, const char* mesh) {
  return "    {\"name\": " + Str(name) + ", \"layer\": \"Track\", \"static\": true, " + TransformText(position, yaw) +
         ",\n     \"components\": [{\"type\": \"MeshFilter\", \"sharedMesh\": " + Str(mesh) +
         "}, {\"type\": \"MeshRenderer\"},\n                    {\"type\": \"MeshCollider\", \"material\": "
         "\"levels/LowFriction.asset.json\"}]}";
}

// Tiny deterministic generator: the same scenery on every run of the tool.
struct Lcg {
  uint32_t state;
  float Next() {
    state = state * 1664525u + 1013904223u;
    return static_cast<float>(state >> 8) / 16777216.0f;
  }
};

std::vector<Vector3> CourseSamples(const Course& c) {
  std::vector<Vector3> out;
  for (const Piece& p : c.pieces)
    for (size_t i = 0; i + 1 < p.nodes.size(); ++i)
      for (int k = 0; k < 20; ++k) out.push_back(CurvePoint(p.nodes[i], p.nodes[i + 1], static_cast<float>(k) / 20.0f));
  return out;
}

std::string SceneryText(const Course& c, const Theme& theme, uint32_t seed) {
  Lcg rng{seed};
  std::vector<Vector3> track = CourseSamples(c);
  std::vector<std::string> items;
  int side = 1;
  for (const Piece& p : c.pieces)
    for (size_t i = 0; i + 1 < p.nodes.size(); ++i) {
      for (float t : {0.25f, 0.75f}) {
        Vector3 at = CurvePoint(p.nodes[i], p.nodes[i + 1], t);
        Vector3 ahead = CurvePoint(p.nodes[i], p.nodes[i + 1], std::min(1.0f, t + 0.05f)) -
                        CurvePoint(p.nodes[i], p.nodes[i + 1], std::max(0.0f, t - 0.05f));
        ahead.y = 0;
        if (glm::length(ahead) < 1e-4f) continue;
        Vector3 right = glm::normalize(Vector3(ahead.z, 0, -ahead.x));
        side = -side;
        float offset = 4.5f + rng.Next() * 6.0f;
        Vector3 spot = at + right * (static_cast<float>(side) * offset);
        spot.y = at.y + kSurface;
        bool clear = true;
        for (const Vector3& q : track)
          if (glm::distance(Vector3(q.x, 0, q.z), Vector3(spot.x, 0, spot.z)) < 3.5f) clear = false;
        if (!clear || spot.z < kFirstNodeZ) continue;
        const char* tpl = theme.scenery[rng.Next() < 0.6f ? 0 : 1];
        float scale = 0.8f + rng.Next() * 0.6f;
        items.push_back("      {\"template\": " + Str(tpl) + ", \"transform\": {\"position\": " + Vec(spot) +
                        ", \"rotation\": [0, " + Num(rng.Next() * 360.0f) + ", 0], \"scale\": " + Num(scale) + "}}");
      }
    }
  // Water under the whole course.
  Vector3 lo(1e9f), hi(-1e9f);
  for (const Vector3& q : track) lo = glm::min(lo, q), hi = glm::max(hi, q);
  lo = glm::min(lo, Vector3(0, 0, kStartBackZ));
  Vector3 centre((lo.x + hi.x) / 2, lo.y - 6, (lo.z + hi.z) / 2);
  Vector3 size((hi.x - lo.x + 60) / 10, 1, (hi.z - lo.z + 60) / 10);
  items.push_back("      {\"name\": \"Water\", \"transform\": {\"position\": " + Vec(centre) + ", \"scale\": " + Vec(size) +
                  "},\n       \"components\": [{\"type\": \"MeshFilter\", \"sharedMesh\": "
                  "\"levels/common/WaterPlane.asset.json\"}, {\"type\": \"MeshRenderer\", \"sharedMaterial\": " +
                  Str(theme.water) + ", \"receiveShadows\": false}]}");
  std::string s = "    {\"name\": \"Scenery\", \"children\": [\n";
  for (size_t i = 0; i < items.size(); ++i) s += items[i] + (i + 1 < items.size() ? ",\n" : "\n");
  return s + "    ]}";
}

std::string LocationText(const std::string& name, const LocationSpec& spec, const Course& c, uint32_t seed) {
  std::vector<std::string> children;
  children.push_back(FixedMeshText("Road_start", Vector3(0), 0, "levels/meshes/RoadStart.asset.json"));
  size_t connector = 0;
  for (size_t i = 0; i < c.pieces.size(); ++i) {
    // Each connector goes beside the piece it leads into, in the order the snake meets them.
    if (i > 0 && connector < c.connectors.size()) {
      const Connector& k = c.connectors[connector++];
      children.push_back(FixedMeshText("small_Road_connector " + std::to_string(connector), k.position, k.yaw,
                                       "levels/meshes/Connector.asset.json"));
    }
    children.push_back(PieceText(c.pieces[i], static_cast<int>(i + 1)));
  }
  children.push_back(SceneryText(c, *spec.theme, seed));
  std::string s = "{\n  \"name\": " + Str(name) + ",\n  \"components\": [\n    {\"type\": \"Spline\"},\n"
                  "    {\"type\": \"LevelPrefab\", \"levelPrefabData\": " + Str(spec.theme->set) +
                  ", \"foodSpawnStep\": 8}\n  ],\n  \"children\": [\n";
  for (size_t i = 0; i < children.size(); ++i) s += children[i] + (i + 1 < children.size() ? ",\n" : "\n");
  return s + "  ]\n}\n";
}

void WriteText(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

// Where a snake that never thins runs out of body, by the model above (negative: it does not).
float FatSnakeLosesAt(const Course& c) {
  float narrowSoFar = 0;
  int food = 0;
  float nextFood = 15;
  const float step = 0.25f;
  for (float d = 0; d < c.length; d += step) {
    while (nextFood <= d) ++food, nextFood += 8;
    for (const Piece& p : c.pieces)
      if (p.narrow && d >= p.startDistance && d < p.startDistance + p.length) narrowSoFar += step;
    if (static_cast<float>(kStartBody + food) - narrowSoFar / kMetresPerScrape < 0) return d;
  }
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  fs::path assets = argc > 1 ? fs::path(argv[1]) : fs::path(LEVELGEN_DEFAULT_ASSETS);
  try {
    fs::create_directories(assets / "levels/meshes");
    WriteGltf((assets / "levels/meshes/TrackMeshes.gltf").string(),
              {BendableRoad("Road_wide", kWide, 161), BendableRoad("Plane.003", kNarrow, 161),
               FixedRoad("Road_start", kWide, kWide, kStartBackZ, kFirstNodeZ, 2),
               FixedRoad("small_Road_connector", kWide, kNarrow, 0, kGap, 2)});
    std::vector<LocationSpec> specs = Locations();
    std::printf("%-11s %8s %8s %6s %s\n", "location", "length", "narrow", "food", "never-thinned snake");
    for (size_t i = 0; i < specs.size(); ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "Location%02zu", i + 1);
      Course c = LayCourse(specs[i].pieces, Vector3(0, 0, kFirstNodeZ), kGap, kFirstArm);
      WriteText(assets / "levels" / (std::string(name) + ".template.json"),
                LocationText(name, specs[i], c, static_cast<uint32_t>(i * 7919 + 17)));
      float narrow = 0;
      for (const Piece& p : c.pieces)
        if (p.narrow) narrow += p.length;
      int food = c.length > 15 ? static_cast<int>(std::ceil((c.length - 15) / 8)) : 0;
      for (const Piece& p : c.pieces)
        for (const CourseNode& n : p.nodes)
          if (n.position.z < kFirstNodeZ || glm::normalize(n.direction - n.position).z < -0.2f)
            throw std::runtime_error(std::string(name) + ": the course turns back towards the start");
      float lost = FatSnakeLosesAt(c);
      char verdict[64];
      if (lost < 0) std::snprintf(verdict, sizeof verdict, "survives");
      else std::snprintf(verdict, sizeof verdict, "loses at %.0f m", lost);
      std::printf("%-11s %8.1f %8.1f %6d %s\n", name, c.length, narrow, food, verdict);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "serpent_levelgen: %s\n", e.what());
    return 1;
  }
  return 0;
}
