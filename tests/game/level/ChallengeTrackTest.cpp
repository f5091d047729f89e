// Challenge tracks: a seed gives the same track every time and on every machine (a digest of the
// spline and of every placement against fixed values), the world objects on it keep the level
// generator's fairness rules, the dressing keeps off the road, and broken descriptions are
// refused with the file, the place and the reason.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <set>
#include <string>

#include "engine/core/SceneObject.h"
#include "game/level/ChallengeData.h"
#include "game/level/ChallengeTrack.h"
#include "game/track/Spline.h"
#include "tests/game/level/LevelFixture.h"

namespace {

using engine::Vector3;

// One recorded track. `description` is the bare file name, to which the test adds "challenges/",
// and `digest` is compared as text.
struct Seeded {
  // Becomes the last part of the generated test's name, so it has to be unique in the table and
  // made of letters, digits and underscores.
  const char* name;
  int seed;
  const char* description;  // the ChallengeData it plays, under challenges/
  const char* digest;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// Seeded. Without it a failure would show the struct as raw bytes.
void PrintTo(const Seeded& s, std::ostream* os) { *os << s.name << " (seed " << s.seed << ")"; }

// The order counts: a seed is turned into an index into this list, so moving or adding an entry
// can give a seed another description and break its recorded row.
const std::vector<std::string> kTracks = {"challenges/Meadow.asset.json", "challenges/Glacier.asset.json",
                                          "challenges/Volcano.asset.json"};

class ChallengeTrackTest : public leveltest::LevelFixture {
 protected:
  // Builds the track of `seed` as the location loading picks it; the layout in `out`.
  engine::SceneObject* Build(int seed, ChallengeTrack::Layout& out, std::string* path = nullptr) {
    // Pick has to return 0 to 2 for these three entries. By the table below, 20261224 must give 2
    // (Volcano), 20261225 must give 1 (Glacier), and 20261228 and 20270101 must give 0 (Meadow).
    const std::string& p = kTracks[ChallengeTrack::Pick(seed, kTracks.size())];
    if (path) *path = p;
    auto data = db_->Load<ChallengeData>(p);
    // EXPECT and not ASSERT, because ASSERT can't be used in a function that returns a value. The
    // failure is recorded, null goes back, and the callers assert on that.
    EXPECT_TRUE(data) << db_->ErrorFor(p);
    if (!data) return nullptr;
    std::string error;
    engine::SceneObject* root = ChallengeTrack::Build(*data, p, seed, error, &out);
    EXPECT_TRUE(root) << error;
    return root;
  }
};

class SeededTrack : public ChallengeTrackTest, public ::testing::WithParamInterface<Seeded> {};

TEST_P(SeededTrack, SameSeedSameTrackAsRecorded) {
  ChallengeTrack::Layout first, second;
  std::string path;
  engine::SceneObject* a = Build(GetParam().seed, first, &path);
  ASSERT_TRUE(a);
  EXPECT_EQ(path, std::string("challenges/") + GetParam().description);
  // The first track goes before the second is built, so the two don't share a scene. `first` is
  // still read afterwards, so a layout has to hold what the digest needs without its scene
  // objects.
  engine::DestroyImmediate(a);
  ASSERT_TRUE(Build(GetParam().seed, second));
  EXPECT_EQ(ChallengeTrack::Digest(first), ChallengeTrack::Digest(second)) << "the same seed twice";
  // A change in anything the digest covers fails here, even if both builds agree with each other.
  // After an intended change the rows below need new values.
  EXPECT_EQ(ChallengeTrack::Digest(first), GetParam().digest);
  // These floors keep a nearly empty track from passing just because its digest was the one
  // recorded.
  EXPECT_GT(first.nodes.size(), 50u);
  EXPECT_GE(first.objects.size(), 8u) << "the rules found room for most of what the description asks";
  EXPECT_GE(first.dressing.size(), 15u);
}

INSTANTIATE_TEST_SUITE_P(Seeds, SeededTrack,
                         ::testing::Values(Seeded{"Christmas", 20261224, "Volcano.asset.json", "c04e2ba1b3e98b54"},
                                           Seeded{"BoxingDay", 20261225, "Glacier.asset.json", "01bc40f169ddbb10"},
                                           Seeded{"FourDaysOn", 20261228, "Meadow.asset.json", "5076cc92efe16ed4"},
                                           Seeded{"NewYear", 20270101, "Meadow.asset.json", "72ecd04bd3b58f75"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ChallengeTrackTest, SeedsOfOneDescriptionLayDifferentTracksThatKeepTheRules) {
  std::set<std::string> digests;
  for (int seed : {20261228, 20270101, 7, 12345}) {
    ChallengeTrack::Layout layout;
    std::string path;
    engine::SceneObject* root = Build(seed, layout, &path);
    ASSERT_TRUE(root);
    // Equal digests merge in the set, so a size of 4 after the loop means that no two seeds gave
    // the same track.
    digests.insert(ChallengeTrack::Digest(layout));
    // The placements as a whole, not only each as it came.
    EXPECT_NO_THROW(levelgen::CheckPlacement(layout.course, layout.objects, layout.road, layout.food)) << seed;
    Spline* main = root->GetComponent<Spline>();
    ASSERT_TRUE(main);
    for (const auto& [name, at] : layout.dressing) {
      // The score platform is listed with the dressing, but the snake finishes on top of it, so it
      // can't keep the distance asked of scenery.
      if (name == "ScorePlatform") continue;
      CurveSample s = main->GetProjectionSample(at);
      Vector3 off = at - s.location;
      // Only the distance over the ground counts. Something 1 m beside the road and 5 m above it
      // would otherwise measure about 5.1 m and pass as clear.
      off.y = 0;
      EXPECT_GE(glm::length(off), ChallengeTrack::kScenery - 0.01f) << name << " stands on the road, seed " << seed;
    }
    engine::DestroyImmediate(root);
  }
  EXPECT_EQ(digests.size(), 4u);
}

struct BadFile {
  const char* name;
  const char* course;  // a LevelData written as challenges/courses/Bad.asset.json
  // Pasted in unchanged behind the "road" field, so it is either empty or starts with a comma.
  const char* track;   // the fields of the ChallengeData after its course
  const char* says;    // part of the error
};
void PrintTo(const BadFile& b, std::ostream* os) { *os << b.name; }

// A course that loads without error, so that a row using it can fail only on its own challenge
// field.
constexpr const char* kGoodCourse =
    R"({"type": "LevelData", "length": 300, "sideMultiplayer": 3, "topView": [[0, 0], [0.5, 1], [1, 0]]})";

class BrokenDescription : public ChallengeTrackTest, public ::testing::WithParamInterface<BadFile> {};

TEST_P(BrokenDescription, IsRefusedNamingFilePlaceAndReason) {
  Write("challenges/courses/Bad.asset.json", GetParam().course);
  // The set and the road are shipped assets, which leaves the row's fault as the only one. The
  // text stays open after "road" so that the row's fields can follow, and the last "}" closes it.
  Write("challenges/Bad.asset.json", std::string(R"({"type": "ChallengeData", "course": "challenges/courses/Bad.asset.json",
   "set": "levels/sets/Meadow.asset.json", "road": "levels/meshes/RoadWide.asset.json")") +
                                         GetParam().track + "}");
  EXPECT_FALSE(db_->Load<ChallengeData>("challenges/Bad.asset.json"));
  const std::string error = db_->ErrorFor("challenges/Bad.asset.json");
  // The error is looked up under the challenge even when the fault lies in its course. The
  // course's path, "challenges/courses/Bad.asset.json", doesn't contain this text, so naming the
  // course alone would not pass.
  EXPECT_NE(error.find("challenges/Bad.asset.json"), std::string::npos) << error;
  EXPECT_NE(error.find(GetParam().says), std::string::npos) << error;
}

// The first four rows break the course, the last four keep kGoodCourse and break one field of the
// challenge. SharpBend climbs from 0 to 1 within a tenth of the length at a multiplier of 40,
// where the good course takes half the length at 3.
INSTANTIATE_TEST_SUITE_P(
    Files, BrokenDescription,
    ::testing::Values(
        BadFile{"TooShort", R"({"type": "LevelData", "length": 40, "topView": [[0, 0], [1, 0]]})", "",
                "length 40 m is outside"},
        BadFile{"StartsOffTheRoad", R"({"type": "LevelData", "length": 300, "topView": [[0, 2], [1, 0]]})", "",
                "topView at 0 must be 0"},
        BadFile{"SharpBend", R"({"type": "LevelData", "length": 300, "sideMultiplayer": 40, "topView": [[0, 0], [0.1, 1], [1, 1]]})",
                "", "bends too sharply"},
        BadFile{"NoShape", R"({"type": "LevelData", "length": 300})", "", "topView has no keys"},
        BadFile{"UnknownThing", kGoodCourse, R"(, "obstacles": [{"thing": "dragon", "count": 2}])",
                "no world object is called \"dragon\""},
        BadFile{"NegativeCount", kGoodCourse, R"(, "obstacles": [{"thing": "wall", "count": -1}])",
                "expected a count from 0 to 40"},
        BadFile{"TinyTiles", kGoodCourse, R"(, "tileLength": 0.01)", "expected a tile length"},
        BadFile{"CrowdTypo", kGoodCourse, R"(, "crowd": {"peeple": 2})", "a crowd has no field \"peeple\""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
