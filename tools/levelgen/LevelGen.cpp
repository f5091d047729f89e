// serpent_levelgen: lays out the game's twelve locations and writes them, with the track meshes
// they bend, into the assets folder:
//   levels/meshes/TrackMeshes.gltf        the wide road, the narrow road "Plane.003", the start
//                                         "Road_start" and the wide-to-narrow "small_Road_connector"
//   levels/LocationNN.template.json       one template per location, in level order, with its
//                                         world objects (walls, bridges, hazards, props)
// and prints each location's length, narrow stretches, food and world objects. A placement that
// breaks a fairness rule (see WorldObjects.h) stops the tool before it writes anything.
//
// Every main spline starts at the origin heading +z (the snake waits there); the road's floor
// lies 0.45 m below the spline, so a fat segment (0.45 m radius) rides with its centre on it.
// From the third location on an early narrow stretch is long enough that a snake that never
// thins loses its body there (see the printed model). Every location is won by thinning on the
// narrow pieces and past the saws and swelling before the walls; the lessons come one at a
// time (1: props and a bridge, 2: walls around narrow pieces, 3: bridges over the way to a wall,
// 4: barrels and a boost ring, 5: saws and a fan, 6: spear traps), then mix.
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
const Road kRoad{kWide.halfWidth, kWide.wallHeight, kWide.wallWidth, kSurface};
// Length of the finish platform (assets/resources/ScorePlatform.template.json) that the game
// places beyond the last node of the main spline (m).
constexpr float kFinishLength = 36.0f;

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

// A track piece with the world objects on it.
struct Stage {
  PieceSpec piece;
  std::vector<Put> puts;
};

struct LocationSpec {
  const Theme* theme;
  std::vector<Stage> stages;
};

Stage W(std::vector<Move> m, std::vector<Put> puts = {}) { return {{false, std::move(m)}, std::move(puts)}; }
Stage N(std::vector<Move> m, std::vector<Put> puts = {}) { return {{true, std::move(m)}, std::move(puts)}; }

// World objects, `at` metres along their piece (negative: from its end), `lateral` metres right
// of the centre.
Put Wall(float at) { return {Thing::Wall, at}; }
Put Bridge(float at) { return {Thing::Bridge, at}; }
Put Boost(float at) { return {Thing::Boost, at}; }
Put Fan(float at) { return {Thing::Fan, at, -2.45f}; }
Put Saw(float at, float lateral) { return {Thing::Saw, at, lateral}; }
Put Spears(float at, float lateral, int count = 1) { return {Thing::Spears, at, lateral, count, 1.5f}; }
Put Barrels(float at, float lateral, int count, float spacing = 2.5f) {
  return {Thing::Barrel, at, lateral, count, spacing};
}
Put Crate(float at, float lateral) { return {Thing::Crate, at, lateral}; }
Put Stack(float at, float lateral) { return {Thing::CrateStack, at, lateral}; }
Put Column(float at, float lateral) { return {Thing::Column, at, lateral}; }
Put Fence(float at, float lateral, int count = 1) { return {Thing::Fence, at, lateral, count, 1.75f}; }

// In level order. Pieces alternate wide and narrow, begin and end on a straight, and never turn
// the course back towards the start.
std::vector<LocationSpec> Locations() {
  return {
      // 1: one short narrow piece to learn on; crates to knock over and a bridge to smash (a thin
      // snake passes under it: the location is won held thin all the way).
      {&kMeadow,
       {W({S(6), R(30, 20), S(5), L(30, 20), S(6)}, {Crate(5, 1.1f), Crate(10, -1.15f), Bridge(20)}),
        N({S(8)}),
        W({S(6), L(25, 22), S(8)}, {Stack(10, 1.2f)})}},
      // 2: two narrow pieces, a first climb; the first walls, one before them and one after.
      {&kMeadow,
       {W({S(4), L(35, 18), S(4), R(35, 18), S(4)}, {Crate(6, -1.1f), Wall(18), Column(27, 2.5f)}),
        N({S(6), R(15, 30), S(4)}),
        W({S(5), Up(14, 1.5f), S(4)}, {Crate(20.5f, 1.1f), Fence(20.6f, -1.925f)}),
        N({S(6)}),
        W({S(5), R(20, 20), S(6)}, {Wall(10.5f), Stack(14, -1.2f)})}},
      // 3: the first narrow stretch a fat snake does not survive, a bridge on either side of it.
      {&kMeadow,
       {W({S(4), R(20, 25), S(4)}, {Bridge(10), Crate(14, -1.1f)}),
        N({S(8), L(20, 30), S(8), R(20, 30), S(8)}),
        W({S(5), Up(14, 1.5f), R(40, 18), S(4)}, {Column(21, -2.5f), Wall(24), Crate(30, 1.15f)}),
        N({S(8)}),
        W({S(5), L(20, 20), S(6)}, {Bridge(8), Column(12, 2.5f)})}},
      // 4: a chain of barrels among crates, a boost ring at the foot of a climb.
      {&kMeadow,
       {W({S(4), L(25, 20), S(4)},
          {Barrels(3, 0, 1), Barrels(5.5f, 1.3f, 3), Crate(7, -1.15f), Column(9.5f, -2.5f), Column(12, 2.5f)}),
        N({S(8), R(25, 28), S(8), L(25, 28), S(6)}),
        W({S(5), Down(14, 1.5f), L(45, 16), S(4)}, {Wall(23.5f), Stack(29, 1.2f)}),
        N({S(6), L(15, 30), S(8)}),
        W({S(5), Up(14, 1.5f), S(6)}, {Boost(3), Fence(20.5f, 1.925f), Crate(21, -1.1f)})}},
      // 5: canyon, hillier; saws, which a weaving fat snake may clip and a thin one passes, and a
      // fan that speeds a thin snake through a channel.
      {&kCanyon,
       {W({S(4), R(30, 18), S(4)}, {Saw(9, 1.05f), Crate(13, -1.1f)}),
        N({S(8), L(30, 26), S(8), R(15, 30), S(8)}, {Fan(0.5f)}),
        W({S(5), Up(16, 2), L(40, 18), S(4), Down(16, 2), S(4)}, {Wall(24.5f), Column(29, -2.5f), Saw(34.5f, 1.05f)}),
        N({S(10), R(20, 30), S(6)}),
        W({S(5), R(45, 16), S(6)}, {Wall(15.5f), Stack(19.5f, 1.2f)})}},
      // 6: spear traps along the road's edges, clear of a snake on the centre line.
      {&kCanyon,
       {W({S(4), L(20, 22), S(4)}, {Crate(3, -1.1f), Fence(5.5f, 1.925f, 2), Wall(9), Spears(14, 1.5f)}),
        N({S(10), R(25, 28), S(8), L(25, 28), S(8)}),
        W({S(5), Up(18, 2.5f), R(55, 16), S(4), Down(18, 2.5f), S(4)},
          {Spears(24.5f, -1.5f, 3), Crate(27, 1.1f), Wall(30), Saw(41, 1.05f), Stack(63, 1.2f)}),
        N({S(8), L(30, 26), S(6), R(30, 26), S(5)}, {Fan(0.5f)}),
        W({S(5), L(35, 18), S(6)}, {Saw(8, -1.05f), Crate(12, 1.1f), Bridge(16.5f)})}},
      // 7: from here on the lessons mix.
      {&kCanyon,
       {W({S(4), R(25, 20), S(4)}, {Bridge(4), Crate(6.5f, -1.1f), Wall(9.5f)}),
        N({S(10), L(25, 26), S(8), R(25, 26), S(8)}),
        W({S(5), Down(16, 2), L(45, 16), S(4), Up(16, 2), S(4)},
          {Boost(2.5f), Barrels(22, 0, 1), Barrels(24.5f, 1.3f, 3), Crate(25.5f, -1.1f), Column(28, -2.5f), Wall(36),
           Saw(55.2f, -1.05f), Crate(55.5f, 1.1f)}),
        N({S(8), R(20, 28), S(8), L(35, 28), S(6)}),
        W({S(5), R(40, 18), S(5)}, {Spears(5, 1.5f, 2), Wall(13), Crate(17, -1.1f)}),
        N({S(10)}, {Fan(0.5f)}),
        W({S(5), L(20, 22), S(8)}, {Stack(6, -1.2f), Crate(8.5f, 1.1f), Wall(11.5f)})}},
      // 8
      {&kCanyon,
       {W({S(4), L(30, 18), S(4)}, {Saw(3, 1.05f), Crate(6, -1.1f), Wall(11), Spears(15.5f, -1.5f)}),
        N({S(10), R(35, 26), S(8), L(25, 26), S(8)}),
        W({S(5), Up(18, 2.5f), S(4), R(50, 16), Down(18, 2.5f), S(4)},
          {Boost(2.5f), Wall(24.5f), Spears(30, 1.5f, 2), Barrels(34, 0, 1), Barrels(36.5f, -1.3f, 2), Column(37, 2.5f),
           Column(39.5f, 2.5f), Crate(61, -1.1f)}),
        N({S(8), L(20, 28), S(8), R(30, 28), S(6)}, {Fan(0.5f)}),
        W({S(5), R(40, 18), S(5), L(25, 18), S(5)},
          {Saw(8, 1.05f), Saw(10.5f, -1.05f), Bridge(15), Wall(20), Spears(25, 1.5f, 2), Stack(31.5f, 1.2f)}),
        N({S(12), L(15, 30), S(6)}),
        W({S(5), R(25, 22), S(8)}, {Wall(12.5f), Column(15, 2.5f), Column(15, -2.5f), Crate(18, 1.1f)})}},
      // 9: skyline, long and high.
      {&kSkyline,
       {W({S(4), R(20, 20), S(4)}, {Wall(4), Crate(8, 1.1f), Crate(13.5f, -1.1f)}),
        N({S(10), L(30, 26), S(8), R(30, 26), S(10)}),
        W({S(5), Up(18, 2.5f), S(4), L(55, 16), S(4), Up(16, 2), S(4)},
          {Boost(2.5f), Saw(24.5f, -1.05f), Wall(31.5f), Spears(37, 1.5f, 2), Barrels(40, 0, 1),
           Barrels(42.3f, -1.3f, 2, 2.2f), Column(41, 2.5f)}),
        N({S(10), R(25, 28), S(8), L(25, 28), S(6)}),
        W({S(5), R(45, 18), S(5), Down(18, 2.5f), S(4)},
          {Stack(5, -1.2f), Bridge(9), Wall(17), Crate(44, 1.1f)}),
        N({S(12), L(20, 30), S(8)}, {Fan(0.5f)}),
        W({S(5), L(35, 18), S(5), R(30, 18), S(6)},
          {Wall(14.7f), Spears(18.8f, -1.5f, 2), Barrels(22.5f, 0, 1), Barrels(25, 1.3f, 3), Crate(25.5f, -1.1f),
           Column(28, -2.5f), Saw(33, 1.05f)})}},
      // 10
      {&kSkyline,
       {W({S(4), L(25, 20), S(4)}, {Saw(3, -1.05f), Wall(10), Crate(14, 1.1f)}),
        N({S(10), R(30, 26), S(8), L(30, 26), S(10)}),
        W({S(5), Up(18, 2.5f), S(4), R(60, 16), S(4), L(30, 16), S(4)},
          {Boost(2.5f), Wall(25), Spears(32, 1.5f, 2), Saw(37, -1.05f), Barrels(39.5f, 0, 1), Barrels(42, 1.3f, 2),
           Column(40.5f, -2.5f), Column(43, -2.5f), Stack(48.5f, -1.2f), Wall(53), Crate(57, 1.1f)}),
        N({S(10), L(20, 28), S(10), R(20, 28), S(8)}, {Fan(0.5f)}),
        W({S(5), Down(18, 2.5f), S(4), L(45, 18), S(5)},
          {Bridge(1.2f), Wall(25), Saw(36.5f, 1.05f), Saw(39, -1.05f)}),
        N({S(14), R(25, 30), S(8)}),
        W({S(5), R(25, 18), S(4), Up(16, 2), S(4)}, {Spears(4, -1.5f, 2), Wall(12), Crate(35, 1.1f)}),
        N({S(10)}),
        W({S(5), L(20, 22), S(8)},
          {Barrels(1.5f, 0, 1), Barrels(3.5f, 1.3f, 1), Crate(4.5f, -1.1f), Column(6, -2.5f), Wall(12.5f),
           Crate(15, 1.1f)})}},
      // 11
      {&kSkyline,
       {W({S(4), R(30, 18), S(4)}, {Saw(3, 1.05f), Crate(6.5f, -1.1f), Wall(10), Spears(15, -1.5f)}),
        N({S(10), L(35, 26), S(10), R(35, 26), S(10)}),
        W({S(5), Up(20, 3), S(4), L(55, 16), S(4), R(30, 16), S(4)},
          {Boost(2.5f), Wall(29.5f), Spears(34, 1.5f, 2), Saw(39.5f, -1.05f), Wall(46.5f), Barrels(53, 0, 1),
           Barrels(55.2f, 1.3f, 2, 2.2f), Crate(56, -1.1f), Column(58, -2.5f)}),
        N({S(12), R(20, 28), S(10), L(30, 28), S(8)}, {Fan(0.5f)}),
        W({S(5), Down(20, 3), S(4), R(45, 18), S(5)},
          {Wall(26.2f), Crate(32, -1.1f), Saw(38, 1.05f), Saw(41, -1.05f), Spears(44, 1.5f, 2),
           Stack(46.5f, -1.2f)}),
        N({S(14), L(25, 30), S(10)}),
        W({S(5), L(40, 18), S(5), Up(16, 2), S(4)},
          {Crate(3, 1.1f), Wall(12.6f), Spears(16.8f, 1.5f), Barrels(18.8f, 0, 1), Barrels(20.8f, -1.3f, 1),
           Column(19.5f, 2.5f)}),
        N({S(10), R(20, 28), S(8)}),
        W({S(5), R(20, 22), S(8)}, {Bridge(6.5f), Crate(10, -1.1f), Wall(13.5f), Crate(16.5f, 1.1f)})}},
      // 12: the longest, everything at once.
      {&kSkyline,
       {W({S(4), L(30, 18), S(4)}, {Saw(3, 1.05f), Crate(5.5f, -1.1f), Wall(10.5f), Spears(15, 1.5f)}),
        N({S(12), R(35, 26), S(10), L(35, 26), S(10)}),
        W({S(5), Up(20, 3), S(4), R(60, 16), S(4)},
          {Boost(2.5f), Wall(27.3f), Spears(31.5f, -1.5f, 2), Saw(37, 1.05f), Saw(39.5f, -1.05f), Crate(44, -1.1f),
           Stack(47, 1.2f)}),
        N({S(12), L(25, 28), S(10), R(25, 28), S(10)}, {Fan(0.5f)}),
        W({S(5), Down(20, 3), S(4), L(50, 18), S(4)},
          {Wall(28.9f), Barrels(35, 0, 1), Barrels(37.2f, 1.3f, 3, 2.2f), Crate(38, -1.1f), Column(40, -2.5f),
           Column(43, 2.5f), Stack(47, -1.2f)}),
        N({S(14), R(30, 30), S(10)}),
        W({S(5), R(45, 18), S(5), L(25, 18), S(5)},
          {Spears(5, 1.5f, 2), Spears(5, -1.5f, 2), Wall(12), Saw(22, 1.05f), Saw(24.5f, -1.05f), Bridge(29),
           Crate(33, 1.1f), Stack(35, -1.2f)}),
        N({S(12), L(30, 28), S(8), R(15, 28), S(6)}),
        W({S(5), L(25, 22), S(10)},
          {Column(7, 2.5f), Column(7, -2.5f), Wall(12), Crate(17, 1.1f), Stack(19, -1.2f)})}},
  };
}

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
    children.push_back(PieceText(c.pieces[i], static_cast<int>(i + 1)));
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
float FatSnakeLosesAt(const Course& c) {
  float narrowSoFar = 0;
  int food = 0;
  float nextFood = kFood.first;
  const float step = 0.25f;
  for (float d = 0; d < c.length; d += step) {
    while (nextFood <= d) ++food, nextFood += kFood.step;
    for (const Piece& p : c.pieces)
      if (p.narrow && d >= p.startDistance && d < p.mainAtNode.back()) narrowSoFar += step;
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
    // Every location is laid and checked before any file is written.
    std::vector<std::pair<fs::path, std::string>> files;
    std::vector<std::string> lines;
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
        objects = PlaceObjects(c, puts, kRoad);
        CheckPlacement(c, objects, kRoad, kFood);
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
      float lost = FatSnakeLosesAt(c);
      char verdict[64];
      if (lost < 0) std::snprintf(verdict, sizeof verdict, "survives");
      else std::snprintf(verdict, sizeof verdict, "loses at %.0f m", lost);
      char line[256];
      std::snprintf(line, sizeof line, "%-11s %8.1f %8.1f %6d %-20s %s", name, c.length, narrow, food, verdict,
                    Summary(objects).c_str());
      lines.push_back(line);
    }
    for (const auto& [path, text] : files) WriteText(path, text);
    std::printf("%-11s %8s %8s %6s %-20s %s\n", "location", "length", "narrow", "food", "never-thinned snake",
                "world objects");
    for (const std::string& line : lines) std::printf("%s\n", line.c_str());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "serpent_levelgen: %s\n", e.what());
    return 1;
  }
  return 0;
}
