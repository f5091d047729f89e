// Replays: a recorded run plays back to the bit (results, events, the snake's final pose), with
// a fixed or a varying frame time, a challenge's on its own track, and so does a level's kept
// replay from late in a session; a bad file is refused with the place and the reason and plays
// nothing; the save folder keeps the last replays, each level's best and each challenge seed's
// best.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <vector>

#include "app/ReplayFile.h"
#include "app/ReplayFolder.h"
#include "engine/platform/SettingsStore.h"
#include "game/core/ChallengeMode.h"
#include "tests/app/HeadlessRun.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;

namespace {

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The whole value as text, numbers to the last bit.
std::string Text(const engine::DataValue& v) {
  using Kind = engine::DataValue::Kind;
  switch (v.kind()) {
    case Kind::Number: {
      char b[40];
      std::snprintf(b, sizeof b, "%.17g", v.AsNumber());
      return b;
    }
    case Kind::String: return "\"" + v.AsString() + "\"";
    case Kind::Array: {
      std::string out = "[";
      for (size_t i = 0; i < v.size(); ++i) out += Text(v[i]) + ",";
      return out + "]";
    }
    case Kind::Object: {
      std::string out = "{";
      for (const std::string& k : v.Keys()) out += k + ":" + Text(v[k]) + ",";
      return out + "}";
    }
    default: return v.isBool() ? (v.AsBool() ? "true" : "false") : "null";
  }
}

class ReplayRun : public HeadlessRun {
 protected:
  // One run in its own save folder; its report is kept under `name`.json.
  int RunIn(const std::string& name, std::vector<std::string> args) {
    saveFolder = name;
    int status = Run(std::move(args));
    fs::copy_file(Path("r.json"), Path(name + ".json"), fs::copy_options::overwrite_existing);
    return status;
  }
  engine::DataValue ReportOf(const std::string& name) const {
    return engine::DataValue::Parse(ReadBytes(Path(name + ".json")), name);
  }
  // What a run did, leaving out what the machine decides (wall time, CPU time).
  std::string Played(const std::string& name) const {
    engine::DataValue r = ReportOf(name);
    std::string out;
    for (const char* key : {"frames", "gameSeconds", "state", "events", "results", "levels", "snake"})
      out += std::string(key) + "=" + Text(r[key]) + "\n";
    return out;
  }
};

TEST_F(ReplayRun, AnAutopilotRunReplaysToTheBitAndLeavesTheSaveAlone) {
  ASSERT_EQ(RunIn("played", {"--level", "2", "--autoplay", "--play-levels", "1", "--record", Path("a.rpl")}), 0);
  ASSERT_EQ(RunIn("replayed", {"--replay", Path("a.rpl"), "--record", Path("b.rpl")}), 0)
      << "the replay checks its outcome (segments, coins, the final pose) against the recording";
  EXPECT_EQ(Played("replayed"), Played("played"));
  EXPECT_EQ(ReportOf("played")["results"][0]["result"].AsString(), "win");
  // Recorded again while replaying, the file is the same byte for byte: every frame's step and
  // input, and the outcome with the snake's pose as raw floats.
  const ReplayFile a = ReplayFile::Load(Path("a.rpl")), b = ReplayFile::Load(Path("b.rpl"));
  ASSERT_FALSE(a.outcome.pose.empty());
  EXPECT_EQ(0, std::memcmp(a.outcome.pose.data(), b.outcome.pose.data(), a.outcome.pose.size() * sizeof(float)));
  EXPECT_EQ(ReadBytes(Path("a.rpl")), ReadBytes(Path("b.rpl")));
  {
    // The replay played on a store in memory: its save folder's store holds none of the game's keys.
    engine::SettingsStore untouched(dir.path() / "replayed");
    EXPECT_TRUE(untouched.Keys().empty());
  }
  // The finished level's replay was kept in the player's save folder and plays to the same result.
  ReplayFolder kept(dir.path() / "played");
  ASSERT_EQ(kept.List().size(), 1u);
  EXPECT_TRUE(kept.List()[0].won);
  ASSERT_EQ(RunIn("watched", {"--replay", kept.List()[0].file.string()}), 0);
  for (const char* key : {"segments", "coinsWon", "endPose"})
    EXPECT_EQ(Text(ReportOf("watched")["results"][0][key]), Text(ReportOf("played")["results"][0][key])) << key;
}

TEST_F(ReplayRun, ALevelsKeptReplayFromLateInASessionReplaysToTheBit) {
  // Two levels in a row: the second's replay starts at a scene load in a game that has played a
  // whole level already, and must still play to the recorded pose.
  ASSERT_EQ(RunIn("session", {"--level", "3", "--autoplay", "--play-levels", "2"}), 0);
  const engine::DataValue played = ReportOf("session")["results"][1];
  std::vector<ReplayFolder::Entry> kept = ReplayFolder(dir.path() / "session").List();
  ASSERT_EQ(kept.size(), 2u);
  const ReplayFolder::Entry& second = kept[0].level == 3 ? kept[0] : kept[1];
  ASSERT_EQ(second.level, 3);
  ASSERT_EQ(RunIn("watched", {"--replay", second.file.string(), "--record", Path("w.rpl")}), 0)
      << "the replay checks its pose against the recording's to the bit";
  const engine::DataValue watched = ReportOf("watched")["results"][0];
  for (const char* key : {"levelName", "result", "segments", "coinsWon", "simSeconds", "endPose"})
    EXPECT_EQ(Text(watched[key]), Text(played[key])) << key;
  const ReplayFile recorded = ReplayFile::Load(second.file.string()), again = ReplayFile::Load(Path("w.rpl"));
  ASSERT_FALSE(recorded.outcome.pose.empty());
  ASSERT_EQ(again.outcome.pose.size(), recorded.outcome.pose.size());
  EXPECT_EQ(0, std::memcmp(again.outcome.pose.data(), recorded.outcome.pose.data(), recorded.outcome.pose.size() * sizeof(float)));
}

TEST_F(ReplayRun, AWindowsVaryingFrameTimeReplaysToTheBit) {
  // A scripted game (tap to play, hold and let go) recorded headless, then given a window's
  // uneven frame times: 14, 19 and 16 ms in turn.
  WriteBytes(Path("in.txt"), "0.5 tap\n2 press 540 1200\n3.5 release\n5 press\n6 release\n");
  ASSERT_EQ(RunIn("scripted", {"--level", "1", "--input", Path("in.txt"), "--seconds", "9", "--record", Path("s.rpl")}), 0);
  ReplayFile uneven = ReplayFile::Load(Path("s.rpl"));
  const float steps[] = {0.014f, 0.019f, 0.016f};
  for (size_t i = 0; i < uneven.frames.size(); ++i) uneven.frames[i].dt = steps[i % 3];
  uneven.outcome.present = false;  // a game of these steps has not been played yet
  std::string why;
  ASSERT_TRUE(uneven.Save(Path("uneven.rpl"), why)) << why;
  ASSERT_EQ(RunIn("first", {"--replay", Path("uneven.rpl"), "--record", Path("c.rpl")}), 0);
  ASSERT_EQ(RunIn("second", {"--replay", Path("c.rpl"), "--record", Path("d.rpl")}), 0);
  EXPECT_EQ(Played("second"), Played("first"));
  EXPECT_EQ(ReadBytes(Path("c.rpl")), ReadBytes(Path("d.rpl")));
  const ReplayFile c = ReplayFile::Load(Path("c.rpl"));
  ASSERT_EQ(c.frames.size(), uneven.frames.size());
  for (size_t i = 0; i < c.frames.size(); ++i) ASSERT_EQ(c.frames[i].dt, steps[i % 3]) << "frame " << i;

  EXPECT_NE(Played("first").find("OnTapToPlay"), std::string::npos) << "the scripted tap started the game";
}

TEST_F(ReplayRun, WatchReplayPlaysTheLevelAgainAndEscGoesOnWithTheCoinsPaidOnce) {
  // Tap to play, win at once (debug W), then WATCH REPLAY under the win card; Esc during it.
  WriteBytes(Path("in.txt"), "0.5 tap\n3 key W\n14.5 tap 540 1540\n20 key Escape\n");
  ASSERT_EQ(RunIn("watch", {"--level", "1", "--input", Path("in.txt"), "--seconds", "21"}), 0);
  engine::DataValue r = ReportOf("watch");
  ASSERT_EQ(r["results"].size(), 2u) << "the level, then its replay";
  EXPECT_EQ(Text(r["results"][1]["result"]), Text(r["results"][0]["result"]));
  EXPECT_EQ(Text(r["results"][1]["segments"]), Text(r["results"][0]["segments"]));
  EXPECT_EQ(Text(r["results"][1]["coinsWon"]), Text(r["results"][0]["coinsWon"]));
  // The replay's win paid into its store in memory: the player's coins are the level's, once.
  EXPECT_EQ(r["store"]["playerMoney"].AsNumber(), r["results"][0]["coinsWon"].AsNumber());
  EXPECT_EQ(r["store"]["current_scene_index"].AsInt(), 1);
  EXPECT_EQ(r["state"].AsString(), "Menu") << "Esc went on to the next level's tap to play";
  EXPECT_EQ(ReplayFolder(dir.path() / "watch").List().size(), 1u);
}

TEST_F(ReplayRun, AChallengeReplaysOnItsOwnTrackToTheBitAndItsKeptReplayPlaysItBack) {
  const int seed = 20261225;
  const std::string name = "Challenge " + std::to_string(seed);
  ASSERT_EQ(RunIn("played", {"--challenge", std::to_string(seed), "--autoplay", "--play-levels", "1", "--record",
                             Path("a.rpl")}),
            0);
  const ReplayFile a = ReplayFile::Load(Path("a.rpl"));
  EXPECT_EQ(a.challengeSeed, seed);
  EXPECT_EQ(a.challengeTrack.rfind("challenges/", 0), 0u) << a.challengeTrack;
  ASSERT_EQ(RunIn("replayed", {"--replay", Path("a.rpl"), "--record", Path("b.rpl")}), 0);
  EXPECT_EQ(Played("replayed"), Played("played"));
  EXPECT_EQ(ReadBytes(Path("a.rpl")), ReadBytes(Path("b.rpl")));
  engine::DataValue played = ReportOf("played");
  ASSERT_EQ(played["results"].size(), 1u);
  EXPECT_EQ(played["results"][0]["levelName"].AsString(), name);
  EXPECT_EQ(played["results"][0]["result"].AsString(), "win");
  // The same best, to the bit, in the replay's store in memory; none in its save folder.
  for (const std::string& key : {ChallengeMode::SegmentsKey(seed), ChallengeMode::TimeKey(seed)})
    EXPECT_EQ(Text(ReportOf("replayed")["store"][key]), Text(played["store"][key])) << key;
  {
    engine::SettingsStore untouched(dir.path() / "replayed");
    EXPECT_TRUE(untouched.Keys().empty());
  }

  // Kept in replays/ under the seed, it plays the challenge's track again.
  ReplayFolder kept(dir.path() / "played");
  ASSERT_EQ(kept.List().size(), 1u);
  const ReplayFolder::Entry e = kept.List()[0];
  EXPECT_EQ(e.challenge, seed);
  EXPECT_TRUE(e.won);
  EXPECT_EQ(e.segments, played["results"][0]["segments"].AsInt());
  EXPECT_NEAR(e.millis, played["store"][ChallengeMode::TimeKey(seed)].AsFloat() * 1000, 1);
  ASSERT_EQ(RunIn("watched", {"--replay", e.file.string()}), 0);
  engine::DataValue watched = ReportOf("watched");
  ASSERT_EQ(watched["results"].size(), 1u);
  EXPECT_EQ(watched["results"][0]["levelName"].AsString(), name);
  EXPECT_EQ(Text(watched["results"][0]["result"]), Text(played["results"][0]["result"]));
  EXPECT_EQ(Text(watched["results"][0]["segments"]), Text(played["results"][0]["segments"]));
  EXPECT_EQ(Text(watched["results"][0]["coinsWon"]), Text(played["results"][0]["coinsWon"]));
  // Each level starts afresh, so a kept replay is held to the bit: the same time and end pose.
  EXPECT_EQ(watched["store"][ChallengeMode::TimeKey(seed)].AsFloat(), played["store"][ChallengeMode::TimeKey(seed)].AsFloat());
  EXPECT_EQ(Text(watched["results"][0]["endPose"]), Text(played["results"][0]["endPose"]));
}

TEST_F(ReplayRun, WatchReplayAfterAChallengeWinPlaysTheTrackAndLeavesTheBestAndTheLevelAlone) {
  // Tap to play the challenge, win at once (debug W), WATCH REPLAY under the win card, Esc.
  WriteBytes(Path("in.txt"), "0.5 tap\n3 key W\n14.5 tap 540 1540\n20 key Escape\n");
  ASSERT_EQ(RunIn("watch", {"--level", "2", "--challenge", "20261224", "--input", Path("in.txt"), "--seconds", "21"}), 0);
  engine::DataValue r = ReportOf("watch");
  ASSERT_EQ(r["results"].size(), 2u) << "the challenge, then its replay";
  for (const char* key : {"levelName", "result", "segments", "coinsWon"})
    EXPECT_EQ(Text(r["results"][1][key]), Text(r["results"][0][key])) << key;
  EXPECT_EQ(r["results"][1]["levelName"].AsString(), "Challenge 20261224");
  // The best is the challenge's own, as its win stored it; the replay's went to its store in memory.
  EXPECT_EQ(r["store"][ChallengeMode::SegmentsKey(20261224)].AsInt(), r["results"][0]["segments"].AsInt());
  EXPECT_NEAR(r["store"][ChallengeMode::TimeKey(20261224)].AsFloat(), 2.5f, 0.1f);
  EXPECT_EQ(r["store"]["current_scene_index"].AsInt(), 1) << "level 2, as it was";
  EXPECT_EQ(r["store"]["playerMoney"].AsNumber(), r["results"][0]["coinsWon"].AsNumber());
  // Esc went on as after the win itself: back to the saved level.
  EXPECT_EQ(r["state"].AsString(), "Menu");
  engine::DataValue levels = r["levels"];
  EXPECT_EQ(levels[levels.size() - 1]["levelName"].AsString(), "Location02");
  EXPECT_FALSE(ChallengeMode::active());
}

TEST_F(ReplayRun, WatchReplayAfterALostChallengePlaysItAsLostAndGoesBackToItsRetry) {
  // Held thin from 1 s on, the snake loses the track; the key is still held when WATCH REPLAY
  // (under the lose card) is tapped, and the replay holds it only as the recording did.
  WriteBytes(Path("in.txt"), "0.5 tap\n1 keydown Space\n30 tap 540 1445\n62 key Escape\n");
  ASSERT_EQ(RunIn("lost", {"--challenge", "20261224", "--input", Path("in.txt"), "--seconds", "64"}), 0);
  engine::DataValue r = ReportOf("lost");
  ASSERT_EQ(r["results"].size(), 2u) << "the challenge, then its replay";
  EXPECT_EQ(r["results"][0]["result"].AsString(), "lose");
  for (const char* key : {"levelName", "result", "segments"})
    EXPECT_EQ(Text(r["results"][1][key]), Text(r["results"][0][key])) << key;
  EXPECT_NEAR(r["results"][1]["simSeconds"].AsNumber(), r["results"][0]["simSeconds"].AsNumber(), 0.1);
  // Esc went on as after the loss: to the same challenge's retry, with no best and no level moved.
  engine::DataValue levels = r["levels"];
  EXPECT_EQ(levels[levels.size() - 1]["levelName"].AsString(), "Challenge 20261224");
  EXPECT_TRUE(ChallengeMode::active());
  EXPECT_EQ(ChallengeMode::seed(), 20261224);
  EXPECT_FALSE(r["store"].Has(ChallengeMode::SegmentsKey(20261224)));
  EXPECT_FALSE(r["store"].Has("current_scene_index"));
}

// --- Bad files ---

// A small, whole replay: no store values, two frames.
ReplayFile Small() {
  ReplayFile f;
  f.buildVersion = ReplayFile::BuildVersion();
  f.levelName = "Location01";
  f.frames.resize(2);
  f.frames[0].dt = 1.0f / 60;
  f.frames[1].dt = 1.0f / 60;
  f.frames[1].events.push_back({ReplayFile::Event::Kind::PointerDown, 0, 0, 540, 960});
  f.outcome.present = true;
  f.outcome.result = "Game";
  return f;
}

// Where the fields of Small() lie.
size_t ChallengeSeedAt() { return 8 + 4 + 2 + std::strlen(ReplayFile::BuildVersion()) + 1 + 1 + 4 + 2 + 10; }
size_t StoreCountAt() { return ChallengeSeedAt() + 4 + 2 + 16 + 24; }
size_t FrameCountAt() { return StoreCountAt() + 4; }
size_t FirstFrameAt() { return FrameCountAt() + 4; }

void Put32(std::string& b, size_t at, uint32_t v) { std::memcpy(b.data() + at, &v, 4); }

// Small() with a change to what it holds, or to its bytes.
std::function<std::string()> Edited(std::function<void(ReplayFile&)> edit) {
  return [edit] {
    ReplayFile f = Small();
    edit(f);
    return f.Encode();
  };
}
std::function<std::string()> Patched(std::function<void(std::string&)> patch) {
  return [patch] {
    std::string b = Small().Encode();
    patch(b);
    return b;
  };
}

struct BadFile {
  const char* name;
  std::function<std::string()> bytes;
  const char* says;  // part of the message
  bool readable = false;  // a whole file, refused only once its level is looked up
};
void PrintTo(const BadFile& c, std::ostream* os) { *os << c.name << " (expects \"" << c.says << "\")"; }

class BadReplay : public ::testing::TestWithParam<BadFile> {};

TEST_P(BadReplay, IsRefusedWithThePlaceAndTheReasonAndPlaysNothing) {
  testsupport::TempDir dir;
  const std::string file = (dir.path() / "bad.rpl").string();
  WriteBytes(file, GetParam().bytes());
  std::string message;
  try {
    ReplayFile::Load(file);
    message = "(read without an error)";
  } catch (const ReplayFile::Error& e) {
    message = e.what();
  }
  if (!GetParam().readable) {
    EXPECT_NE(message.find(file + ": byte "), std::string::npos) << message;
    EXPECT_NE(message.find(GetParam().says), std::string::npos) << message;
  }
  // The command line: the message on stderr, a non-zero status, no game played (no report).
  const std::string save = (dir.path() / "save").string(), report = (dir.path() / "r.json").string();
  std::vector<std::string> args = {"serpent", "--headless", "--save-dir", save, "--report", report, "--replay", file};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  testing::internal::CaptureStderr();
  const int status = GameApp(CommandLine::Parse(static_cast<int>(argv.size()), argv.data())).Run();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(status, 2) << "bad usage, as a bad --input file";
  EXPECT_NE(err.find(GetParam().says), std::string::npos) << err;
  EXPECT_NE(err.find("nothing played"), std::string::npos) << err;
  EXPECT_FALSE(fs::exists(report));
}

INSTANTIATE_TEST_SUITE_P(
    Replays, BadReplay,
    ::testing::Values(
        BadFile{"NotAReplay", [] { return std::string("just some text\n"); }, "not a serpent replay"},
        BadFile{"Empty", [] { return std::string(); }, "not a serpent replay"},
        BadFile{"NewerFormat", Patched([](std::string& b) { Put32(b, 8, ReplayFile::kFormatVersion + 1); }),
                "replay format version 3, this build reads version 2"},
        BadFile{"OtherBuild", Edited([](ReplayFile& f) { f.buildVersion = "0.0.1-other"; }),
                "recorded by serpent 0.0.1-other"},
        BadFile{"CutInTheHeader", Patched([](std::string& b) { b.resize(20); }), "truncated"},
        BadFile{"CutInTheFrames", Patched([](std::string& b) { b.resize(FirstFrameAt() + 9); }), "truncated"},
        BadFile{"CutBeforeTheChecksum", Patched([](std::string& b) { b.resize(b.size() - 2); }), "truncated"},
        BadFile{"HugeFrameCount", Patched([](std::string& b) { Put32(b, FrameCountAt(), 0xFFFFFFFFu); }),
                "the frame count 4294967295 is over the limit"},
        BadFile{"FrameCountPastTheFile", Patched([](std::string& b) { Put32(b, FrameCountAt(), 100000); }),
                "100000 frames cannot fit in the rest of the file"},
        BadFile{"HugeStoreCount", Patched([](std::string& b) { Put32(b, StoreCountAt(), 1u << 30); }),
                "the store entry count 1073741824 is over the limit"},
        BadFile{"HugeEventCount",
                Patched([](std::string& b) {
                  const uint16_t n = 60000;
                  std::memcpy(b.data() + FirstFrameAt() + 5, &n, 2);
                }),
                "event count 60000 is over the limit"},
        BadFile{"NotANumberStep", Edited([](ReplayFile& f) { f.frames[0].dt = std::nanf(""); }),
                "a frame's time step is not a finite number"},
        BadFile{"UnknownKey",
                Edited([](ReplayFile& f) { f.frames[0].events.push_back({ReplayFile::Event::Kind::KeyDown, 60000}); }),
                "unknown key code 60000"},
        // The lowest bit of the first step: still a fine number, so only the checksum tells.
        BadFile{"FlippedBit", Patched([](std::string& b) { b[FirstFrameAt()] ^= 1; }),
                "the checksum does not match: the file is damaged"},
        BadFile{"NotAShippedLevel", Edited([](ReplayFile& f) { f.levelName = "../../../etc/passwd"; }),
                "is not the shipped level of that number", true},
        BadFile{"NegativeChallengeSeed", Patched([](std::string& b) { Put32(b, ChallengeSeedAt(), 0x80000000u); }),
                "challenge seed -2147483648 is not a positive number"},
        BadFile{"ChallengeWithoutTrack", Edited([](ReplayFile& f) { f.challengeSeed = 20261224; }),
                "the replay of challenge 20261224 names no challenge track"},
        BadFile{"TrackWithoutChallenge", Edited([](ReplayFile& f) { f.challengeTrack = "challenges/Meadow.asset.json"; }),
                "a challenge track is named without a challenge seed"},
        BadFile{"NotTheSeedsTrack",
                Edited([](ReplayFile& f) {
                  f.levelName = "levels/Location01.template.json";  // the shipped first level
                  f.challengeSeed = 20261224;
                  f.challengeTrack = "../challenges/Elsewhere.asset.json";
                }),
                "is not the one challenge 20261224 plays in this build", true}),
    [](const ::testing::TestParamInfo<BadFile>& i) { return std::string(i.param.name); });

// --- The save folder's replays ---

class ReplayFolderTest : public ::testing::Test {
 protected:
  testsupport::TempDir dir;
  ReplayFolder folder{dir.path()};
  const ReplayFile f = Small();
  std::string why;
};

TEST_F(ReplayFolderTest, KeepsTheLastTwentyAndEachLevelsBest) {
  // Level 0's best is an early win; level 1's a win among the last twenty; level 2 only lost.
  ASSERT_TRUE(folder.Save(f, 0, true, 500, 30, why)) << why;
  for (int i = 0; i < 10; ++i) ASSERT_TRUE(folder.Save(f, 0, i % 2 == 0, 100 + i, 10, why)) << why;
  ASSERT_TRUE(folder.Save(f, 2, false, 0, 3, why));
  for (int i = 0; i < 25; ++i) ASSERT_TRUE(folder.Save(f, 1, i == 20, i, 5, why)) << why;
  // Not ours: a note, and a link named like a replay.
  WriteBytes((folder.dir() / "notes.txt").string(), "mine");
  fs::create_symlink(dir.path() / "elsewhere", folder.dir() / "000001-L009-win-c000900-s009.rpl");
  ASSERT_TRUE(folder.Save(f, 1, false, 1, 1, why));

  std::vector<ReplayFolder::Entry> kept = folder.List();
  ASSERT_EQ(kept.size(), ReplayFolder::kKeepLast + 2) << "the last 20, level 0's best and level 2's only";
  EXPECT_EQ(kept.front().sequence, 1);  // level 0's early win, kept as its best
  EXPECT_EQ(kept.front().coins, 500);
  EXPECT_EQ(kept[1].level, 2);
  EXPECT_EQ(kept.back().sequence, 38);
  EXPECT_EQ(kept[2].sequence, 38 - 19);
  EXPECT_TRUE(fs::exists(folder.dir() / "notes.txt"));
  EXPECT_TRUE(fs::is_symlink(folder.dir() / "000001-L009-win-c000900-s009.rpl"));
  for (const auto& e : kept) EXPECT_NO_THROW(ReplayFile::Load(e.file.string())) << e.file;
}

TEST_F(ReplayFolderTest, KeepsEachChallengeSeedsBestAsTheChallengeCountsIt) {
  // Seed 7: a long loss, a slow win, a faster win with fewer segments, then the best: as many
  // segments as the slow one, sooner. Seed 8 only lost, once long and once short. Seed 7 of a
  // level (level index 7) is another key altogether.
  ASSERT_TRUE(folder.SaveChallenge(f, 7, false, 0, 90, why)) << why;
  ASSERT_TRUE(folder.SaveChallenge(f, 7, true, 30, 80, why));
  ASSERT_TRUE(folder.SaveChallenge(f, 7, true, 20, 40, why));
  ASSERT_TRUE(folder.SaveChallenge(f, 7, true, 30, 61.2346f, why));
  ASSERT_TRUE(folder.SaveChallenge(f, 8, false, 0, 50, why));
  ASSERT_TRUE(folder.SaveChallenge(f, 8, false, 0, 10, why));
  ASSERT_TRUE(folder.Save(f, 7, false, 0, 1, why));
  for (int i = 0; i < 25; ++i) ASSERT_TRUE(folder.Save(f, 1, true, i, 5, why));
  EXPECT_FALSE(folder.SaveChallenge(f, 0, true, 1, 1, why)) << "no seed 0";

  std::vector<ReplayFolder::Entry> kept = folder.List();
  ASSERT_EQ(kept.size(), ReplayFolder::kKeepLast + 3) << "the last 20, seed 7's best, seed 8's and level 7's";
  EXPECT_EQ(kept[0].file.filename(), "000004-C7-win-s030-t00061235.rpl");
  EXPECT_EQ(kept[0].challenge, 7);
  EXPECT_EQ(kept[0].millis, 61235);
  EXPECT_EQ(kept[1].file.filename(), "000005-C8-lose-s000-t00050000.rpl") << "the loss that went furthest";
  EXPECT_EQ(kept[2].level, 7);
  EXPECT_EQ(kept[2].challenge, 0);
  // Names of another spelling are not the folder's: never counted, never removed.
  WriteBytes((folder.dir() / "000001-C7-win-s30-t61235.rpl").string(), "mine");
  WriteBytes((folder.dir() / "000001-C-7-win-s030-t00061235.rpl").string(), "mine");
  folder.Prune();
  EXPECT_EQ(folder.List().size(), kept.size());
  EXPECT_TRUE(fs::exists(folder.dir() / "000001-C7-win-s30-t61235.rpl"));
}

}  // namespace
