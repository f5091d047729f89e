// serpent_levelgen: lays out the game's twenty-four locations (tools/levelgen/Locations.cpp) and
// writes them, with the track meshes they bend, into the assets folder:
//   levels/meshes/TrackMeshes.gltf        the wide roads (three curb shapes, one per group of
//                                         themes), the narrow road "Plane.003", the start
//                                         "Road_start" and the wide-to-narrow "small_Road_connector"
//   levels/LocationNN.template.json       one template per location, in level order, with its
//                                         world objects (walls, bridges, hazards, props,
//                                         people, walkers and carts)
// and, beside the assets, docs/locations-model.json: each location's length, food, objects and
// where the model below says a never-thinned and a held-thin snake lose (EveryRunEndsTest plays
// both and holds the model to it). It prints the same table. A placement that breaks a fairness
// rule (see WorldObjects.h) stops the tool before it writes anything.
//
// Every main spline starts at the origin heading +z (the snake waits there); the road's floor
// lies 0.45 m below the spline, so a fat segment (0.45 m radius) rides with its centre on it.
// Every location is won by thinning on the narrow pieces and past the saws and swelling before
// the walls; the first eight teach one thing each, the rest combine them with rests between.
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

#include "game/level/Course.h"
#include "tools/levelgen/Locations.h"
#include "tools/levelgen/RoadMesh.h"
#include "tools/levelgen/WorldObjects.h"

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
const FoodLine kFood{15.0f, 8.0f};    // where the game puts the food along the main spline
// The wide road's other curbs (see the themes): low and broad, high and thin.
const Profile kWideLow{1.8f, 0.16f, 0.45f, 0.35f, kSurface};
const Profile kWideHigh{1.8f, 0.45f, 0.22f, 0.35f, kSurface};
Road RoadOf(const Theme& t) { return {kWide.halfWidth, t.curbHeight, t.curbWidth, kSurface}; }
// Length of the finish platform (assets/resources/ScorePlatform.template.json) that the game
// places beyond the last node of the main spline (m).
constexpr float kFinishLength = 36.0f;

// The model of a snake that never thins, printed for each location: it starts with four body
// segments, eats the food (15 m, then every 8 m) and, fat on a narrow piece, loses a segment
// every 0.3 s at most; each loss knocks it back, so that it covers only about 0.8 m of channel
// per segment lost (measured by playing every location, see docs/locations.md).
constexpr float kMetresPerScrape = 0.8f;
constexpr int kStartBody = 4;
// A thin snake's running distance stops this far before a wall's middle (m; negative: past it,
// the running distance leads the head).
constexpr float kThinStopsBeforeWall = -0.4f;

// --- text of the data files -----------------------------------------------------------------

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

std::string PieceText(const Piece& piece, int number, const std::string& wideMesh) {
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
    << Str(piece.narrow ? "levels/meshes/RoadNarrow.asset.json" : wideMesh)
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
  // And under the finish platform the game places beyond the last node.
  if (!c.pieces.empty()) {
    const CourseNode& last = c.pieces.back().nodes.back();
    Vector3 ahead = last.direction - last.position;
    ahead.y = 0;
    if (glm::length(ahead) > 1e-4f) {
      Vector3 far = last.position + glm::normalize(ahead) * kFinishLength;
      lo = glm::min(lo, far), hi = glm::max(hi, far);
    }
  }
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

std::string LocationText(const std::string& name, const LocationSpec& wanted, const Course& c,
                         const std::vector<Placed>& objects, uint32_t seed) {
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
    children.push_back(PieceText(c.pieces[i], static_cast<int>(i + 1), wanted.theme->wideMesh));
  }
  if (!objects.empty()) children.push_back(WorldObjectsText(objects));
  children.push_back(SceneryText(c, *wanted.theme, seed));
  std::string s = "{\n  \"name\": " + Str(name) + ",\n  \"components\": [\n    {\"type\": \"Spline\"},\n"
                  "    {\"type\": \"LevelPrefab\", \"levelPrefabData\": " + Str(wanted.theme->set) +
                  ", \"foodSpawnStep\": " + Num(kFood.step) + "}\n  ],\n  \"children\": [\n";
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
// Fat, it also loses a segment to every saw its weave reaches.
float FatSnakeLosesAt(const Course& c, const std::vector<Placed>& objects) {
  float narrowSoFar = 0;
  int food = 0, saws = 0;
  float nextFood = kFood.first;
  const float step = 0.25f;
  size_t next = 0;
  for (float d = 0; d < c.length; d += step) {
    while (nextFood <= d) ++food, nextFood += kFood.step;
    for (; next < objects.size() && objects[next].distance <= d; ++next)
      saws += objects[next].thing == Thing::Saw || objects[next].thing == Thing::SawArm;
    for (const Piece& p : c.pieces)
      if (p.narrow && d >= p.startDistance && d < p.mainAtNode.back()) narrowSoFar += step;
    if (static_cast<float>(kStartBody + food - saws) - narrowSoFar / kMetresPerScrape < 0) return d;
  }
  return -1;
}

// Where a snake held thin throughout is stopped for good: at the first wall or cart, which knocks
// it back and takes a segment every half second (negative: it meets none).
float ThinSnakeLosesAt(const std::vector<Placed>& objects) {
  for (const Placed& p : objects)
    if (p.thing == Thing::Wall || p.thing == Thing::Cart) return p.distance - kThinStopsBeforeWall;
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  fs::path assets = argc > 1 ? fs::path(argv[1]) : fs::path(LEVELGEN_DEFAULT_ASSETS);
  try {
    fs::create_directories(assets / "levels/meshes");
    WriteGltf((assets / "levels/meshes/TrackMeshes.gltf").string(),
              {BendableRoad("Road_wide", kWide, 161), BendableRoad("Plane.003", kNarrow, 161),
               BendableRoad("Road_wide_low", kWideLow, 161), BendableRoad("Road_wide_high", kWideHigh, 161),
               FixedRoad("Road_start", kWide, kWide, kStartBackZ, kFirstNodeZ, 2),
               FixedRoad("small_Road_connector", kWide, kNarrow, 0, kGap, 2)});
    std::vector<LocationSpec> specs = Locations();
    // Every location is laid and checked before any file is written.
    std::vector<std::pair<fs::path, std::string>> files;
    std::vector<std::string> lines;
    // Each location's length and where the model says the two plain ways of playing it end, for
    // the tests that play them.
    std::string model;
    for (size_t i = 0; i < specs.size(); ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "Location%02zu", i + 1);
      std::vector<PieceSpec> pieces;
      std::vector<std::vector<Put>> puts;
      for (const Stage& stage : specs[i].stages) {
        pieces.push_back(stage.piece);
        puts.push_back(stage.puts);
      }
      Course c;
      std::vector<Placed> objects;
      try {
        c = LayCourse(pieces, Vector3(0, 0, kFirstNodeZ), kGap, kFirstArm);
        objects = PlaceObjects(c, puts, RoadOf(*specs[i].theme), kFood);
        PlaceCrowd(c, objects, specs[i].crowd, RoadOf(*specs[i].theme), kFood);
        CheckPlacement(c, objects, RoadOf(*specs[i].theme), kFood);
      } catch (const std::exception& e) {
        throw std::runtime_error(std::string(name) + ": " + e.what());
      }
      files.push_back({assets / "levels" / (std::string(name) + ".template.json"),
                       LocationText(name, specs[i], c, objects, static_cast<uint32_t>(i * 7919 + 17))});
      float narrow = 0;
      for (const Piece& p : c.pieces)
        if (p.narrow) narrow += p.mainAtNode.back() - p.startDistance;
      int food = c.length > kFood.first ? static_cast<int>(std::ceil((c.length - kFood.first) / kFood.step)) : 0;
      for (const Piece& p : c.pieces)
        for (const CourseNode& n : p.nodes)
          if (n.position.z < kFirstNodeZ || glm::normalize(n.direction - n.position).z < -0.2f)
            throw std::runtime_error(std::string(name) + ": the course turns back towards the start");
      float lost = FatSnakeLosesAt(c, objects);
      float thinLost = ThinSnakeLosesAt(objects);
      char verdict[64];
      if (lost < 0) std::snprintf(verdict, sizeof verdict, "survives");
      else std::snprintf(verdict, sizeof verdict, "loses at %.0f m", lost);
      char line[256];
      char thinVerdict[32];
      if (thinLost < 0) std::snprintf(thinVerdict, sizeof thinVerdict, "wins");
      else std::snprintf(thinVerdict, sizeof thinVerdict, "loses at %.0f m", thinLost);
      std::snprintf(line, sizeof line, "%-11s %-8s %7.1f %7.1f %5d %-15s %-15s %s", name, specs[i].theme->name, c.length, narrow, food, verdict, thinVerdict,
                    Summary(objects).c_str());
      lines.push_back(line);
      char entry[512];
      std::snprintf(entry, sizeof entry,
                    "  {\"name\": \"%s\", \"theme\": \"%s\", \"teaches\": \"%s\", \"length\": %s, \"narrow\": %s, "
                    "\"food\": %d, \"neverThinnedLosesAt\": %s, \"heldThinLosesAt\": %s,\n   \"objects\": \"%s\"}",
                    name, specs[i].theme->name, specs[i].teaches.c_str(), Num(c.length).c_str(), Num(narrow).c_str(), food,
                    lost < 0 ? "null" : Num(lost).c_str(), thinLost < 0 ? "null" : Num(thinLost).c_str(),
                    Summary(objects).c_str());
      model += std::string(model.empty() ? "" : ",\n") + entry;
    }
    files.push_back({fs::absolute(assets).parent_path() / "docs/locations-model.json", "[\n" + model + "\n]\n"});
    for (const auto& [path, text] : files) WriteText(path, text);
    std::printf("%-11s %-8s %7s %7s %5s %-15s %-15s %s\n", "location", "theme", "length", "narrow", "food", "never thinned",
                "held thin", "world objects");
    for (const std::string& line : lines) std::printf("%s\n", line.c_str());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "serpent_levelgen: %s\n", e.what());
    return 1;
  }
  return 0;
}
