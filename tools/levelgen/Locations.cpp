#include "tools/levelgen/Locations.h"

#include <algorithm>
#include <iterator>

namespace levelgen {

namespace {

// Road meshes: the wide road with its usual curbs, with low broad ones and with high thin ones.
// The fences' place on the curb follows from these.
const Theme kMeadow{"Meadow", "levels/sets/Meadow.asset.json", "levels/materials/MeadowWater.asset.json",
                    {"levels/scenery/Tree.template.json", "levels/scenery/Bush.template.json"},
                    "levels/meshes/RoadWide.asset.json", 0.3f, 0.25f};
const Theme kCanyon{"Canyon", "levels/sets/Canyon.asset.json", "levels/materials/CanyonWater.asset.json",
                    {"levels/scenery/Rock.template.json", "levels/scenery/Mesa.template.json"},
                    "levels/meshes/RoadWide.asset.json", 0.3f, 0.25f};
const Theme kSkyline{"Skyline", "levels/sets/Skyline.asset.json", "levels/materials/SkylineWater.asset.json",
                     {"levels/scenery/Tower.template.json", "levels/scenery/Tree.template.json"},
                     "levels/meshes/RoadWideHigh.asset.json", 0.45f, 0.22f};
const Theme kGlacier{"Glacier", "levels/sets/Glacier.asset.json", "levels/materials/GlacierWater.asset.json",
                     {"levels/scenery/SnowPine.template.json", "levels/scenery/IceBlock.template.json"},
                     "levels/meshes/RoadWideLow.asset.json", 0.16f, 0.45f};
const Theme kAutumn{"Autumn", "levels/sets/Autumn.asset.json", "levels/materials/AutumnWater.asset.json",
                    {"levels/scenery/Maple.template.json", "levels/scenery/HayBale.template.json"},
                    "levels/meshes/RoadWideLow.asset.json", 0.16f, 0.45f};
const Theme kVolcano{"Volcano", "levels/sets/Volcano.asset.json", "levels/materials/VolcanoWater.asset.json",
                     {"levels/scenery/Basalt.template.json", "levels/scenery/EmberRock.template.json"},
                     "levels/meshes/RoadWideHigh.asset.json", 0.45f, 0.22f};

Stage W(std::vector<Move> m, std::vector<Put> puts = {}) { return {{false, std::move(m)}, std::move(puts)}; }
Stage N(std::vector<Move> m, std::vector<Put> puts = {}) { return {{true, std::move(m)}, std::move(puts)}; }

// A bend to the right (side > 0) or to the left.
Move T(int side, float degrees, float radius) { return side > 0 ? R(degrees, radius) : L(degrees, radius); }

// World objects, `at` metres along their piece (negative: from its end), `lateral` metres right
// of the centre.
Put Wall(float at) { return {Thing::Wall, at}; }
Put Bridge(float at) { return {Thing::Bridge, at}; }
Put Boost(float at) { return {Thing::Boost, at}; }
Put JumpRing(float at) { return {Thing::JumpRing, at}; }
Put Fan(float at) { return {Thing::Fan, at, -2.45f}; }
Put CrossFan(float at) { return {Thing::CrossFan, at, -2.45f}; }
Put Saw(float at, float lateral) { return {Thing::Saw, at, lateral}; }
Put SawArm(float at, int side) { return {Thing::SawArm, at, side > 0 ? 1.4f : -1.4f}; }
Put Spears(float at, float lateral, int count = 1) { return {Thing::Spears, at, lateral, count, 1.5f}; }
Put Barrels(float at, float lateral, int count, float spacing = 2.5f) {
  return {Thing::Barrel, at, lateral, count, spacing};
}
Put Crate(float at, float lateral) { return {Thing::Crate, at, lateral}; }
Put Stack(float at, float lateral) { return {Thing::CrateStack, at, lateral}; }
Put Column(float at, float lateral) { return {Thing::Column, at, lateral}; }
Put Fence(float at, float lateral, int count = 1) { return {Thing::Fence, at, lateral, count, 1.75f}; }

// --- passages: one wide piece each, laid to the rules of WorldObjects.h ----------------------
// Each is entered from a narrow piece (or the start) and left into one, and bends to `side`.

// The start: room to gather speed, a crate or two.
Stage Opening(int side, float straight = 8) {
  return W({S(straight), T(side, 25, 20), S(6)}, {Crate(straight - 2, 1.1f), Crate(straight + 6, -1.15f)});
}
// Nothing but props: a breather between hard stretches.
Stage Rest(int side) {
  return W({S(8), T(side, 30, 22), S(6), T(-side, 30, 22), S(8)},
           {Crate(6, 1.1f), Column(14, 2.65f), Stack(22, -1.2f), Crate(30, 1.1f)});
}
// Walls stand on straights with a long run after them, and the bends before them are wide: a
// long snake's body dragged round a tight bend just out of a channel can pin its head on the
// curb.

// One wall, well clear of the channels on either side.
Stage WallBend(int side) {
  return W({S(8), T(side, 30, 24), S(22)}, {Crate(6, side * 1.1f), Wall(22.5f), Column(28, -side * 2.65f)});
}
// Two walls in a row, a swell held through both.
Stage TwoWalls(int side) {
  return W({S(8), T(side, 35, 26), S(26)}, {Crate(6, -side * 1.1f), Wall(25), Wall(34.5f)});
}
// A straight with one wall: the short wide half of the narrow-and-wall rhythm.
Stage RhythmWall() { return W({S(24)}, {Wall(12.5f), Fence(20, 1.925f)}); }
// A bridge, smashed fat or passed under thin.
Stage BridgeBend(int side) {
  return W({S(8), T(side, 25, 20), S(10)}, {Bridge(8), Stack(14, -side * 1.2f), Crate(20, side * 1.1f)});
}
// Saws off the centre line, thin through them.
Stage Saws(int side, int count) {
  std::vector<Put> p;
  for (int i = 0; i < count; ++i) p.push_back(Saw(8 + 5.0f * static_cast<float>(i), (i % 2 ? -1.0f : 1.0f) * 1.05f));
  return W({S(10), T(side, 25, 20), S(8 + 2.0f * static_cast<float>(count))}, p);
}
// Saws swung round pivots at the road's edges.
Stage SwingingSaws(int side, int count) {
  std::vector<Put> p;
  for (int i = 0; i < count; ++i) p.push_back(SawArm(8 + 5.5f * static_cast<float>(i), i % 2 ? -1 : 1));
  return W({S(10), T(side, 25, 20), S(8 + 2.5f * static_cast<float>(count))}, p);
}
// Spear traps along the edges.
Stage Spearway(int side) {
  return W({S(12), T(side, 25, 20), S(10)}, {Spears(8, 1.5f, 2), Crate(14, -1.1f), Spears(18, -1.5f, 2)});
}
// A yard of barrels among crates and columns, clear of everything their blasts would spoil.
Stage BarrelYard(int side) {
  return W({S(14), T(side, 30, 18), S(10)},
           {Barrels(9, 0, 1), Barrels(11.5f, 1.3f, 3), Crate(13, -1.15f), Column(15.5f, -2.65f), Column(18, 2.65f)});
}
// A boost ring at the foot of a climb.
Stage BoostClimb(int side) {
  return W({S(10), Up(14, 1.5f), S(4), T(side, 30, 18), S(6), Down(12, 1.5f), S(4)}, {Boost(8.5f), Crate(30, -1.1f)});
}
// A boost ring tipped up at a crest: the snake is thrown off the top of a fall.
Stage JumpDrop(int side) {
  return W({S(6), Up(12, 1.5f), S(6), Down(12, 1.5f), S(4), T(side, 25, 20), S(6)}, {JumpRing(21), Crate(42, 1.1f)});
}
// Spears, a wall and saws in one piece.
Stage Gauntlet(int side) {
  return W({S(6), T(side, 35, 26), S(16), T(-side, 25, 20), S(14)},
           {Wall(23), Spears(30, -side * 1.5f, 2), Crate(34, side * 1.1f), Saw(43, 1.05f), Saw(48, -1.05f)});
}
// A wall, then barrels, then swinging saws.
Stage Mixer(int side) {
  return W({S(6), T(side, 35, 26), S(20), T(-side, 30, 20), S(16)},
           {Wall(23), Barrels(33, 0, 1), Barrels(35.5f, -1.3f, 2), Column(36, 2.65f), SawArm(49, 1), SawArm(54.5f, -1)});
}

// Narrow pieces: `length` metres with a gentle bend in the middle.
Stage Channel(float length, int side) { return N({S(length * 0.4f), T(side, 15, 30), S(length * 0.4f)}); }
Stage StraightChannel(float length) { return N({S(length)}); }
// A fan at its mouth blowing along it.
// The wind blows straight on: the channel runs straight as far as it reaches, or a thin snake is
// pinned on the channel's wall where it bends.
Stage FanChannel(float length, int side) {
  return N({S(10), T(side, 12, 30), S(std::max(2.0f, length - 16))}, {Fan(0.5f)});
}
// A fan beside it blowing across it, half way along.
Stage CrosswindChannel(float length) { return N({S(length)}, {CrossFan(length * 0.5f + 2)}); }

// The alternating rhythm: short channel, a wall, short channel, a wall...
void Rhythm(std::vector<Stage>& out, int walls) {
  for (int i = 0; i < walls; ++i) {
    out.push_back(StraightChannel(6));
    out.push_back(RhythmWall());
  }
}

// A location from its opening and its (narrow, wide) pairs.
LocationSpec Loc(const Theme& theme, const char* teaches, std::vector<Stage> stages) {
  return {&theme, teaches, std::move(stages), {}};
}

}  // namespace

const std::vector<const Theme*>& Themes() {
  static const std::vector<const Theme*> all{&kMeadow, &kCanyon, &kSkyline, &kGlacier, &kAutumn, &kVolcano};
  return all;
}

std::vector<LocationSpec> Locations() {
  std::vector<LocationSpec> out;
  // 1-8: one lesson each.
  out.push_back(Loc(kMeadow, "narrow pieces: thin through them",
                    {Opening(1, 10), StraightChannel(8), Rest(-1), Channel(12, 1), Opening(-1, 10)}));
  out.push_back(Loc(kMeadow, "walls: swell to smash them",
                    {Opening(1, 14), StraightChannel(6), WallBend(-1), Channel(10, 1), WallBend(1)}));
  out.push_back(Loc(kCanyon, "bridges: smash them fat or slip under thin",
                    {BridgeBend(1), Channel(10, -1), BridgeBend(-1), StraightChannel(8), WallBend(1)}));
  out.push_back(Loc(kCanyon, "saws: thin past them",
                    {Opening(-1, 10), Channel(10, 1), Saws(-1, 2), StraightChannel(8), WallBend(1), Channel(8, -1),
                     Saws(1, 3)}));
  out.push_back(Loc(kGlacier, "spear traps: keep to the middle",
                    {Spearway(1), Channel(10, -1), WallBend(-1), StraightChannel(8), Spearway(1), Channel(8, 1),
                     Opening(-1, 10)}));
  out.push_back(Loc(kGlacier, "fans: the wind speeds a thin snake",
                    {Opening(1, 10), FanChannel(14, -1), WallBend(1), FanChannel(16, 1), Rest(-1)}));
  out.push_back(Loc(kAutumn, "boost rings",
                    {Opening(1, 10), Channel(8, -1), BoostClimb(1), StraightChannel(8), WallBend(-1)}));
  out.push_back(Loc(kAutumn, "barrels: set off in chains",
                    {BarrelYard(1), Channel(10, -1), WallBend(-1), StraightChannel(8), BarrelYard(1), Channel(10, 1),
                     Opening(-1, 10)}));
  // 9-24: the lessons combine, rests between the hard passages.
  {
    std::vector<Stage> s{Opening(1, 10), Channel(10, -1), WallBend(1)};
    Rhythm(s, 3);
    out.push_back(Loc(kSkyline, "the narrow-and-wall rhythm", s));
  }
  out.push_back(Loc(kSkyline, "a rest: bridges and a fan",
                    {BridgeBend(1), FanChannel(12, -1), Rest(1), StraightChannel(8), BridgeBend(-1)}));
  out.push_back(Loc(kVolcano, "swinging saws",
                    {Opening(-1, 18), Channel(10, 1), SwingingSaws(-1, 2), StraightChannel(8), WallBend(1),
                     Channel(12, -1), SwingingSaws(1, 3), StraightChannel(8), TwoWalls(-1)}));
  out.push_back(Loc(kVolcano, "crosswinds over a channel",
                    {Opening(1, 10), CrosswindChannel(14), WallBend(-1), Channel(10, 1), Spearway(-1),
                     CrosswindChannel(16), BarrelYard(1), Channel(10, -1), TwoWalls(1)}));
  out.push_back(Loc(kMeadow, "a rest",
                    {Rest(1), Channel(10, -1), BridgeBend(-1), StraightChannel(10), Rest(1)}));
  out.push_back(Loc(kMeadow, "a jump off a crest",
                    {Opening(-1, 24), Channel(12, 1), JumpDrop(-1), StraightChannel(10), WallBend(1), Channel(12, -1),
                     JumpDrop(1)}));
  out.push_back(Loc(kCanyon, "walls among spears and saws",
                    {Opening(1, 12), Channel(14, -1), Gauntlet(1), StraightChannel(10), Gauntlet(-1), Channel(10, 1), WallBend(1)}));
  out.push_back(Loc(kCanyon, "a rest: boost rings",
                    {Opening(-1, 20), Channel(10, 1), BoostClimb(-1), StraightChannel(8), Rest(1)}));
  out.push_back(Loc(kGlacier, "the rhythm, with saws between",
                    {Opening(1, 14), Channel(12, -1), Saws(1, 3), Channel(10, 1),
                     RhythmWall(), StraightChannel(6), RhythmWall(), StraightChannel(6), SwingingSaws(-1, 3),
                     Channel(12, 1), WallBend(1)}));
  out.push_back(Loc(kGlacier, "long channels and a mixer",
                    {Opening(-1, 10), Channel(16, 1), Mixer(-1), FanChannel(18, 1), Gauntlet(-1), CrosswindChannel(16), TwoWalls(1)}));
  out.push_back(Loc(kAutumn, "a rest",
                    {Rest(1), Channel(12, -1), BridgeBend(-1), FanChannel(12, 1), Rest(-1), StraightChannel(8),
                     Opening(1, 10)}));
  out.push_back(Loc(kAutumn, "jumps and gauntlets",
                    {Opening(1, 20), Channel(14, -1), JumpDrop(1), StraightChannel(10), Gauntlet(-1), Channel(14, 1),
                     SwingingSaws(1, 3)}));
  out.push_back(Loc(kSkyline, "everything, twice",
                    {Opening(-1, 12), Channel(14, 1), Gauntlet(-1), Channel(16, 1), Mixer(1), FanChannel(16, -1), TwoWalls(-1)}));
  out.push_back(Loc(kSkyline, "a rest",
                    {Opening(1, 30), Channel(10, -1), Rest(1), StraightChannel(10), BoostClimb(-1)}));
  {
    std::vector<Stage> s{Opening(1, 14), Channel(16, -1), Gauntlet(-1)};
    Rhythm(s, 1);
    s.push_back(Channel(14, 1));
    s.push_back(SwingingSaws(1, 3));
    s.push_back(StraightChannel(10));
    s.push_back(TwoWalls(1));
    out.push_back(Loc(kVolcano, "the rhythm and every hazard", s));
  }
  out.push_back(Loc(kVolcano, "the last: long and everything at once",
                    {Opening(-1, 14), Channel(20, 1), Gauntlet(-1), FanChannel(18, 1), SwingingSaws(-1, 3), CrosswindChannel(18), JumpDrop(1)}));
  // People to knock down (people, walkers, carts per location). Off for now: a struck character
  // whose stand-up finds no ground can leave the snake's head at NaN, and the run stalls. The
  // placement that was played and checked, for when that is mended:
  //   {0,0,0} {2,0,0} {2,0,0} {3,0,0} {3,0,0} {3,0,0} {3,0,0} {4,0,0} {4,1,0} {4,1,0} {4,1,0} {4,2,1}
  //   {4,1,0} {5,1,1} {5,2,0} {5,1,0} {5,2,0} {5,2,1} {5,1,0} {5,2,0} {5,2,0} {5,1,0} {5,2,1} {5,2,0}
  const Crowd crowds[24] = {{0, 0, 0}, {2, 0, 0}, {2, 0, 0}, {3, 0, 0}, {3, 0, 0}, {3, 0, 0}, {3, 0, 0}, {4, 0, 0},
                             {4, 1, 0}, {4, 1, 0}, {4, 1, 0}, {4, 2, 1}, {4, 1, 0}, {5, 1, 1}, {5, 2, 0}, {5, 1, 0},
                             {5, 2, 0}, {5, 2, 1}, {5, 1, 0}, {5, 2, 0}, {5, 2, 0}, {5, 1, 0}, {5, 2, 1}, {5, 2, 0}};
  static_assert(std::size(crowds) == 24);
  for (size_t i = 0; i < out.size() && i < std::size(crowds); ++i) out[i].crowd = crowds[i];
  return out;
}

}  // namespace levelgen
