/*
 * Reads challenge descriptions from data and turns away values that could not give a playable
 * track. The registration at the end ties field names to members; the course, tile length,
 * obstacles and crowd pass through the codecs here, which report a bad value on the very entry
 * that holds it. The course check and the name lookup keep no state, so they also work outside
 * loading.
 */
#include "game/level/ChallengeData.h"

#include <cmath>
#include <cstdio>

#include "engine/data/FieldCodec.h"
#include "engine/data/ObjectTemplate.h"
#include "engine/data/TypeRegistry.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "game/level/LevelData.h"
#include "game/level/LevelPrefabData.h"

namespace {
// Both ends are allowed. The lower one also keeps the sample count in CourseProblem at 15 or more,
// so its division by the count is never by zero.
constexpr float kShortest = 150, kLongest = 2000;  // m
// Nodes lie 10 m apart along z; a side step of more than this between two of them is a bend
// the snake cannot take at speed.
constexpr float kSteepestStep = 4;  // m
// Compared with the curve after sideMultiplayer has been applied, not with the raw topView values.
constexpr float kWidestSide = 60;   // m either side of the start line
// ThingNamed tries the values from 0 up to this one, so a kind with a higher value could not be
// named in a description.
constexpr int kLastThing = static_cast<int>(levelgen::Thing::Cart);
}  // namespace

// Runs its checks in order and returns the first problem found; an empty string means none was.
// The length comes first because the sampling below depends on it.
std::string ChallengeData::CourseProblem(const LevelData& c) {
  char buf[200];
  // Written as a negated range so that a length that is not a number fails too.
  if (!(c.length >= kShortest && c.length <= kLongest)) {
    std::snprintf(buf, sizeof buf, "length %g m is outside %g to %g m", c.length, kShortest, kLongest);
    return buf;
  }
  if (!std::isfinite(c.sideMultiplayer)) return "sideMultiplayer is not a number";
  if (c.topView.keys().empty()) return "topView has no keys: the course has no shape";
  const float start = c.topView.Evaluate(0) * c.sideMultiplayer;
  if (std::fabs(start) > 1e-3f) {
    std::snprintf(buf, sizeof buf, "the course starts %.2f m off the start road (topView at 0 must be 0)", start);
    return buf;
  }
  // The side curve is sampled about every 10 m: 250 m gives 25 steps of 10 m, 255 m gives 25 steps
  // of 10.2 m.
  const int count = static_cast<int>(c.length / 10);
  float previous = start;
  for (int k = 1; k < count; ++k) {
    const float t = static_cast<float>(k) / static_cast<float>(count);
    const float side = c.topView.Evaluate(t) * c.sideMultiplayer;
    if (!std::isfinite(side) || std::fabs(side) > kWidestSide) {
      std::snprintf(buf, sizeof buf, "the course strays %.1f m to the side at progress %.2f (at most %g m)", side, t,
                    kWidestSide);
      return buf;
    }
    // With a sideMultiplayer of 20, a topView change of 0.25 between two samples is 5 m sideways
    // and is refused; a change of 0.15 is 3 m and passes.
    if (std::fabs(side - previous) > kSteepestStep) {
      std::snprintf(buf, sizeof buf, "the course bends too sharply at progress %.2f: %.1f m sideways in 10 m (at most %g)",
                    t, std::fabs(side - previous), kSteepestStep);
      return buf;
    }
    previous = side;
  }
  for (size_t i = 0; i < c.objectsToSpawn.size(); ++i)
    if (!c.objectsToSpawn[i].item) return "objectsToSpawn[" + std::to_string(i) + "] has no item to spawn";
  return {};
}

// Compares names exactly, case included; `out` is left untouched when nothing matches.
bool ChallengeData::ThingNamed(const std::string& name, levelgen::Thing& out) {
  for (int i = 0; i <= kLastThing; ++i)
    if (name == levelgen::KindOf(static_cast<levelgen::Thing>(i)).name) {
      out = static_cast<levelgen::Thing>(i);
      return true;
    }
  return false;
}

namespace engine {
// A course reference, checked to make a playable track.
template <>
struct FieldCodec<ChallengeData::Course> {
  static void Read(const DataValue& v, ChallengeData::Course& out, LoadContext& ctx) {
    FieldCodec<std::shared_ptr<LevelData>>::Read(v, out.data, ctx);
    // Fail must not return here, since the next line dereferences the pointer.
    if (!out.data) v.Fail("expected the path of a LevelData asset");
    if (std::string why = ChallengeData::CourseProblem(*out.data); !why.empty()) v.Fail(v.AsString() + ": " + why);
  }
};

// A copy shorter than a metre would bend hundreds of copies of the road along the track.
template <>
struct FieldCodec<ChallengeData::TileLength> {
  static void Read(const DataValue& v, ChallengeData::TileLength& out, LoadContext& ctx) {
    FieldCodec<float>::Read(v, out.metres, ctx);
    if (!(out.metres >= 1 && out.metres <= 200)) v.Fail("expected a tile length from 1 to 200 m");
  }
};

// {"thing": "wall", "count": 3}
template <>
struct FieldCodec<ChallengeData::Obstacles> {
  static void Read(const DataValue& v, ChallengeData::Obstacles& out, LoadContext& ctx) {
    // Starts from the defaults, so an entry without "count" asks for 0 objects.
    out = {};
    if (!v.isObject()) v.Expected("an object {\"thing\": name, \"count\": n}");
    // Checked apart from the loop, because the default thing is a wall and a missing name would
    // otherwise pass as one.
    if (!v.Has("thing")) v.Fail("names no \"thing\"");
    for (const std::string& key : v.Keys()) {
      const DataValue f = v[key];
      if (key == "thing") {
        if (!ChallengeData::ThingNamed(f.AsString(), out.thing)) f.Fail("no world object is called \"" + f.AsString() + "\"");
      } else if (key == "count") {
        FieldCodec<int>::Read(f, out.count, ctx);
        if (out.count < 0 || out.count > 40) f.Fail("expected a count from 0 to 40");
      } else {
        // Unknown keys are errors, so a misspelt "count" is reported instead of leaving the count
        // at 0.
        f.Fail("an obstacle entry has no field \"" + key + "\"");
      }
    }
  }
};

// {"people": 2, "walkers": 0, "carts": 0}
template <>
struct FieldCodec<levelgen::Crowd> {
  static void Read(const DataValue& v, levelgen::Crowd& out, LoadContext& ctx) {
    out = {};
    if (!v.isObject()) v.Expected("an object {\"people\", \"walkers\", \"carts\"}");
    for (const std::string& key : v.Keys()) {
      const DataValue f = v[key];
      // Picks the member that the key names, so one read and one range check serve all three
      // counts. Keys left out keep their defaults.
      int* n = key == "people" ? &out.people : key == "walkers" ? &out.walkers : key == "carts" ? &out.carts : nullptr;
      if (!n) f.Fail("a crowd has no field \"" + key + "\"");
      FieldCodec<int>::Read(f, *n, ctx);
      if (*n < 0 || *n > 20) f.Fail("expected a count from 0 to 20");
    }
  }
};
}  // namespace engine

// The member types choose the codecs, which is why the checked fields have types of their own. The
// specialisations must stay above this, declared before their first use.
SERPENT_REGISTER(ChallengeData) {
  type.Field("course", &ChallengeData::course);
  type.Field("set", &ChallengeData::set);
  type.Field("road", &ChallengeData::road);
  type.Field("tileLength", &ChallengeData::tileLength);
  type.Field("curbHeight", &ChallengeData::curbHeight);
  type.Field("curbWidth", &ChallengeData::curbWidth);
  type.Field("water", &ChallengeData::water);
  type.Field("waterStones", &ChallengeData::waterStones);
  type.Field("obstacles", &ChallengeData::obstacles);
  type.Field("crowd", &ChallengeData::crowd);
}
