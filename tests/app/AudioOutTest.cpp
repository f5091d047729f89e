// --audio-out on the first location played by the autopilot: the file holds the game's mix in
// step with the game clock, music and effects, and each stored switch silences its own group.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioClip.h"
#include "tests/app/HeadlessRun.h"

namespace {

class AudioOutTest : public HeadlessRun {
 protected:
  struct Mix {
    std::shared_ptr<engine::AudioClip> clip;
    double simSeconds = 0;
  };
  Mix Play(const std::string& name, const std::string& set) {
    const std::string file = Path(name);
    saveFolder = name + ".save";  // each run from a fresh save: the first location
    EXPECT_EQ(Run({"--autoplay", "--play-levels", "1", "--seconds", "60", "--audio-out", file, "--set", set}), 0);
    Mix m;
    m.simSeconds = Report()["simSeconds"].AsNumber();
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
  // Before the snake reaches anything to smash both mixes are the music alone, sample for sample;
  // afterwards the effects make the difference.
  const size_t twoSeconds = size_t(2 * rate * 2);
  for (size_t i = 0; i < twoSeconds; ++i) ASSERT_EQ(a[i], m[i]) << "sample " << i;
  std::vector<int16_t> effects(a.size());
  for (size_t i = 0; i < a.size(); ++i) effects[i] = static_cast<int16_t>(std::clamp(a[i] - m[i], -32768, 32767));
  EXPECT_GT(Rms(effects, twoSeconds, effects.size()), 200.0);

  // Music off: silence until the first effect, then the effects alone, as loud as with music
  // (the two switched mixes add up to the full one, give or take rounding).
  for (size_t i = 0; i < twoSeconds; ++i) ASSERT_EQ(e[i], 0) << "sample " << i;
  EXPECT_GT(Rms(e, twoSeconds, e.size()), 200.0);
  for (size_t i = 0; i < a.size(); ++i) ASSERT_NEAR(a[i], int(m[i]) + e[i], 2) << "sample " << i;
}

}  // namespace
