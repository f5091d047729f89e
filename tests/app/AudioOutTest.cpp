// --audio-out on the first location played by the autopilot: the file holds the game's mix in
// step with the game clock, music and effects, and each stored switch silences its own group;
// every event the player should hear sounds at its moment, and the music never falls silent.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "engine/audio/AudioClip.h"
#include "tests/app/HeadlessRun.h"

namespace {

class AudioOutTest : public HeadlessRun {
 protected:
  struct HeardEvent {
    std::string name;
    double t = 0;
  };
  struct Mix {
    std::shared_ptr<engine::AudioClip> clip;
    double simSeconds = 0;
    std::vector<HeardEvent> events;  // the report's hub events
  };
  // The events that have a sound of their own.
  static bool Heard(const std::string& name) {
    return name == "OnUITap" || name == "OnSnakeAteFood" || name == "OnSnakeSizeChanged" ||
           name == "OnSnakeFragEnterFinish" || name == "OnGameOver" || name == "OnSnakeLostSegment" ||
           name == "OnSnakeScrapedWall" || name == "OnSpearTrapHit";
  }
  // Index of the first interleaved sample at `seconds`.
  static size_t At(const Mix& m, double seconds) {
    return size_t(std::max(0.0, seconds) * m.clip->frequency()) * size_t(m.clip->channels());
  }
  // Longest stretch, in seconds, of 50 ms windows quieter than -60 dBFS RMS, from the first
  // window louder than that on.
  static double LongestSilence(const Mix& m) {
    const auto& a = m.clip->data();
    const size_t window = At(m, 0.05);
    bool started = false;
    double run = 0, longest = 0;
    for (size_t i = 0; i + window <= a.size(); i += window) {
      const bool quiet = Rms(a, i, i + window) < 33;
      if (!quiet) started = true;
      if (!started) continue;
      run = quiet ? run + 0.05 : 0;
      longest = std::max(longest, run);
    }
    return started ? longest : 1e9;
  }
  Mix Play(const std::string& name, const std::string& set, const std::string& levels = "1") {
    const std::string file = Path(name);
    saveFolder = name + ".save";  // each run from a fresh save: the first location
    EXPECT_EQ(Run({"--autoplay", "--play-levels", levels, "--seconds", "200", "--audio-out", file, "--set", set}), 0);
    Mix m;
    engine::DataValue report = Report();
    m.simSeconds = report["simSeconds"].AsNumber();
    for (size_t i = 0; i < report["events"].size(); ++i)
      m.events.push_back({report["events"][i]["name"].AsString(), report["events"][i]["t"].AsNumber()});
    std::string error;
    m.clip = engine::AudioClip::TryLoad(file, error);
    EXPECT_TRUE(m.clip) << error;
    return m;
  }
  static double Rms(const std::vector<int16_t>& a, size_t from, size_t to) {
    double sum = 0;
    for (size_t i = from; i < to && i < a.size(); ++i) sum += double(a[i]) * a[i];
    return to > from ? std::sqrt(sum / double(to - from)) : 0.0;
  }
};

TEST_F(AudioOutTest, FirstLocationWritesMusicAndEffectsAndEachSwitchActsOnItsOwn) {
  Mix full = Play("full.wav", "Music=1");
  Mix noEffects = Play("music.wav", "SFX=0");
  Mix noMusic = Play("effects.wav", "Music=0");
  ASSERT_TRUE(full.clip && noEffects.clip && noMusic.clip);

  // As long as the game ran, however fast it ran.
  const auto& a = full.clip->data();
  const auto& m = noEffects.clip->data();
  const int rate = full.clip->frequency();
  EXPECT_NEAR(full.clip->length(), full.simSeconds, 1.0 / 60 + 1e-3);
  EXPECT_GT(full.simSeconds, 10.0);  // the level was played, not just its start
  ASSERT_EQ(a.size(), m.size());     // the same run, frame for frame
  const auto& e = noMusic.clip->data();
  ASSERT_EQ(e.size(), a.size());

  // Music alone: it fades in and is heard.
  EXPECT_GT(Rms(m, 0, m.size()), 300.0);
  // Before the first sound of the game (the tap on TAP TO PLAY) both mixes are the music alone,
  // sample for sample; afterwards the effects make the difference.
  ASSERT_FALSE(full.events.empty());
  double firstSound = full.simSeconds;
  for (const HeardEvent& ev : full.events)
    if (Heard(ev.name)) firstSound = std::min(firstSound, ev.t);
  ASSERT_GT(firstSound, 0.2);
  const size_t twoSeconds = At(full, firstSound - 0.1);  // the report stamps game time, the file real time
  for (size_t i = 0; i < twoSeconds; ++i) ASSERT_EQ(a[i], m[i]) << "sample " << i;
  std::vector<int16_t> effects(a.size());
  for (size_t i = 0; i < a.size(); ++i) effects[i] = static_cast<int16_t>(std::clamp(a[i] - m[i], -32768, 32767));
  EXPECT_GT(Rms(effects, twoSeconds, effects.size()), 200.0);
  (void)rate;

  // Each event with a sound is heard at its moment (within a frame's mixing), in the effects
  // alone: the tap, every food eaten, thin and fat, each segment over the finish, the win.
  std::map<std::string, int> heard;
  for (const HeardEvent& ev : noMusic.events) {
    if (!Heard(ev.name)) continue;
    EXPECT_GT(Rms(e, At(noMusic, ev.t), At(noMusic, ev.t + 0.2)), 60.0) << ev.name << " at " << ev.t << " s";
    ++heard[ev.name];
  }
  for (const char* name : {"OnUITap", "OnSnakeAteFood", "OnSnakeSizeChanged", "OnSnakeFragEnterFinish", "OnGameOver"})
    EXPECT_GT(heard[name], 0) << name << " never happened";

  // Once the music has started, the game is never silent for more than 0.3 s.
  EXPECT_LE(LongestSilence(full), 0.3);

  // Music off: silence until the first effect, then the effects alone, as loud as with music
  // (the two switched mixes add up to the full one, give or take rounding).
  for (size_t i = 0; i < twoSeconds; ++i) ASSERT_EQ(e[i], 0) << "sample " << i;
  EXPECT_GT(Rms(e, twoSeconds, e.size()), 200.0);
  for (size_t i = 0; i < a.size(); ++i) ASSERT_NEAR(a[i], int(m[i]) + e[i], 2) << "sample " << i;
}

// Three locations in a row run past the end of the first track: the next comes in under it.
TEST_F(AudioOutTest, MusicRunsOnWithoutSilenceFromTrackToTrackAndLevelToLevel) {
  Mix run = Play("three.wav", "Music=1", "3");
  ASSERT_TRUE(run.clip);
  EXPECT_GT(run.simSeconds, 48.0);  // longer than the longest track
  EXPECT_LE(LongestSilence(run), 0.3);
}

}  // namespace
