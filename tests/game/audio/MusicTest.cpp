// Music: the chain of tracks with its fades, the refusals of the same music, and the choice of
// music by scene and mood.
#include <gtest/gtest.h>

#include <functional>

#include "engine/audio/AudioMixerGroup.h"
#include "game/audio/ConfiguredMusic.h"
#include "tests/game/audio/GameAudioFixture.h"

using namespace engine;

namespace gameaudio {
namespace {

class MusicTest : public GameAudioFixture {};

// Short tracks so the chain runs in a few dozen seconds of virtual time.
constexpr float kTrack = 8;                        // seconds
constexpr float kFadeOutAt = 0.9f * kTrack;        // 7.2 s
constexpr float kTrackSpan = kFadeOutAt;           // the next track starts as this one fades out

TEST_F(MusicTest, ChainCrossFadesAtNinetyPercentWithoutSilenceAndWraps) {
  AudioManager* manager = AddManager();
  auto a = Tone(300, kTrack, 8000, 0.5f, "A"), b = Tone(500, kTrack, 8000, 0.5f, "B"),
       c = Tone(700, kTrack, 8000, 0.5f, "C");
  auto music = MakeMusic("Chain", {a, b, c});
  music->volume = 0.8f;

  AudioSource* src = AudioManager::PlayWorldSound(music.get(), 0, true);
  ASSERT_EQ(src, manager->m_audioSource.Get());
  EXPECT_TRUE(Logged("play advanced clips: Chain"));
  EXPECT_TRUE(manager->currentClips.empty());  // music is not an ordinary sound

  struct Sample {
    double t;
    std::shared_ptr<AudioClip> clip;
    float volume;
    bool playing;
    float fadingVolume;  // the track going out, on the second source
    bool fadingPlaying;
  };
  std::vector<Sample> samples;
  const double t0 = runtime().time().gameTime;
  while (runtime().time().gameTime - t0 < 3 * kTrackSpan + 4) {
    StepFrame();
    AudioSource* out = manager->m_fadeOutSource.Get();
    samples.push_back({runtime().time().gameTime - t0, src->clip(), src->volume, src->isPlaying(),
                       out ? out->volume : 0.0f, out && out->isPlaying()});
  }
  auto at = [&](double t) -> const Sample& {
    for (const Sample& s : samples)
      if (s.t >= t - 1e-6) return s;
    return samples.back();
  };
  const double frame = 1.0 / fps;
  // When each track came on: A from the start, then B, C and A again.
  const std::shared_ptr<AudioClip> order[] = {a, b, c, a};
  double startOf[4] = {0, 0, 0, 0};
  for (int k = 1, i = 0; k < 4; ++k) {
    while (i < int(samples.size()) && !(samples[i].clip == order[k] && samples[i].t > startOf[k - 1] + 1)) ++i;
    ASSERT_LT(i, int(samples.size())) << "track " << k << " never came";
    startOf[k] = samples[i].t;
    // The next track comes at 90 % of this one (a frame or two of lag).
    EXPECT_NEAR(startOf[k] - startOf[k - 1], kTrackSpan, 3 * frame);
  }
  for (int k = 0; k < 4; ++k) {
    SCOPED_TRACE("track " + std::to_string(k));
    const double start = startOf[k];
    EXPECT_EQ(at(start + 0.5).clip, order[k]);
    EXPECT_TRUE(at(start + 0.5).playing);
    // Fade-in over 6 s, linear to the set's volume.
    EXPECT_NEAR(at(start + 3).volume, 0.4f, 0.01f);
    if (k == 3) break;
    EXPECT_NEAR(at(start + 6 + 2 * frame).volume, 0.8f, 1e-4f);
    EXPECT_NEAR(at(start + 7).volume, 0.8f, 1e-4f);
    // From 90 % the track fades out on the second source, down to nothing at its own end
    // (0.8 s later), while the next one fades in here.
    const double out = startOf[k + 1];
    EXPECT_TRUE(at(out + 0.1).fadingPlaying);
    EXPECT_NEAR(at(out + 0.4).fadingVolume, 0.4f, 0.03f);
    EXPECT_LT(at(out + 0.4).volume, 0.1f);
    EXPECT_FALSE(at(start + kTrack + 0.1).fadingPlaying);
  }
  EXPECT_EQ(CountLogged("<color=red>[Restart playing music]</color>"), 3);
  EXPECT_EQ(AudioManager::lastPlayedClipMusic, a);
  EXPECT_EQ(music->currentMusicClipIndex, 0);  // the configured set never moves; its copies do
  EXPECT_EQ(manager->m_musicClip->currentMusicClipIndex, 0);

  // What came out: rising during the fade-in, and never silent from one track to the next.
  const int perSecond = static_cast<int>(fps);
  auto peak = [&](double from, double to) {
    float p = 0;
    for (int i = static_cast<int>(from * perSecond); i < static_cast<int>(to * perSecond) && i < int(framePeaks.size()); ++i)
      p = std::max(p, framePeaks[i]);
    return p;
  };
  EXPECT_GT(peak(0.2, 1), 0.0f);
  EXPECT_GT(peak(5, 6), 3 * peak(0.2, 1));
  for (double t = 0.2; t + 0.1 < startOf[3]; t += 0.1) ASSERT_GT(peak(t, t + 0.1), 0.005f) << "at " << t << " s";
  EXPECT_GT(peak(startOf[1] + 5, startOf[1] + 6), 0.1f);
}

TEST_F(MusicTest, WithoutFadesTheVolumeIsLeftAndTheNextTrackFollowsAtNinetyPercent) {
  AudioManager* manager = AddManager();
  auto a = Tone(300, 4, 8000, 0.5f, "A"), b = Tone(500, 4, 8000, 0.5f, "B");
  auto music = MakeMusic("Plain", {a, b});
  music->fadeInClip = false;
  music->fadeOutClip = false;
  music->clipNormalizedStartPosition = 0.5f;
  ASSERT_TRUE(AudioManager::AdvancedSoundManagement(music, manager->m_audioSource.Get(), false));
  AudioSource* src = manager->m_audioSource.Get();
  EXPECT_NEAR(src->time(), 2.0f, 1e-3);  // starts half-way
  src->volume = 0.3f;
  StepSeconds(1.0f);
  EXPECT_FLOAT_EQ(src->volume, 0.3f);
  EXPECT_EQ(src->clip(), a);
  StepSeconds(0.7f);  // 2 s + 1.7 s > 90 % of 4 s
  EXPECT_EQ(src->clip(), b);
  EXPECT_NEAR(src->time(), 2.0f, 0.15f);
}

TEST_F(MusicTest, RequestsForTheMusicPlayingAreRefused) {
  AudioManager* manager = AddManager();
  LoadEmptyScene("Level");
  auto a = Tone(300, 60, 8000, 0.5f, "A"), b = Tone(400, 60, 8000, 0.5f, "B"), c = Tone(500, 60, 8000, 0.5f, "C"),
       d = Tone(600, 60, 8000, 0.5f, "D");
  auto music = MakeMusic("Level music", {a, b, c});
  auto sameClip = MakeMusic("Other music with A", {d, a});
  auto other = MakeMusic("Other music", {d});
  AudioSource* src = manager->m_audioSource.Get();
  ASSERT_TRUE(AudioManager::AdvancedSoundManagement(music, src, false));
  StepFrames(10);

  const std::string skip = "Skip play music, play the same music again";
  const std::string sameClipLine = "Advanced audio has same clip that we play before in array, cant play the same clips";
  const std::string restart = "<color=red>[Restart playing music]</color>";
  struct Step {
    const char* what;
    std::function<bool()> act;
    bool started;
    std::string line;  // logged by the step
    std::shared_ptr<AudioClip> playing;
  };
  const Step steps[] = {
      {"the same set again", [&] { return AudioManager::AdvancedSoundManagement(music, src, false); }, false, skip, a},
      {"another set holding the clip playing",
       [&] { return AudioManager::AdvancedSoundManagement(sameClip, src, false); }, false, sameClipLine, a},
      {"the same set after a scene load",
       [&] {
         LoadEmptyScene("Level");
         return AudioManager::AdvancedSoundManagement(music, src, false);
       },
       false, sameClipLine, a},
      {"the next track while it plays",
       [&] {
         AudioManager::PlayNextTrack();
         return manager->m_currentGlobalMusicRoutine.IsRunning() && src->clip() != a;
       },
       false, sameClipLine, a},
      // The refused request above still moved the working copy on: the next track is now C.
      {"the next track after ClearMusicData",
       [&] {
         manager->ClearMusicData();
         AudioManager::PlayNextTrack();
         return src->clip() == c;
       },
       true, restart, c},
      {"different music", [&] { return AudioManager::AdvancedSoundManagement(other, src, false); }, true, restart, d},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    logLines.clear();
    RoutineHandle before = manager->m_currentGlobalMusicRoutine;
    EXPECT_EQ(s.act(), s.started);
    EXPECT_EQ(CountLogged(s.line), 1);
    EXPECT_EQ(before == manager->m_currentGlobalMusicRoutine, !s.started);  // refused: the routine goes on
    EXPECT_TRUE(manager->m_currentGlobalMusicRoutine.IsRunning());
    StepFrames(5);
    EXPECT_EQ(src->clip(), s.playing);
    EXPECT_TRUE(src->isPlaying());
  }
  EXPECT_EQ(AudioManager::lastPlayedMusic, other);
  EXPECT_EQ(AudioManager::lastPlayedClipMusic, d);
}

TEST_F(MusicTest, EachRefusedPlayStillPutsItsClipOnTheMusicSource) {
  AudioManager* manager = AddManager();
  auto config = MakeConfig();
  auto a = Tone(300, 30, 8000, 0.5f, "A"), b = Tone(400, 30, 8000, 0.5f, "B");
  auto music = MakeMusic("Two tracks", {a, b});
  config->DefaultMusic.musicAudioClips = {music};
  config->Init();
  manager->PlayLevelMusic();
  // The first clip started the routine; the second play was refused as the same music, after
  // it had put its clip on the source (which stops it).
  EXPECT_EQ(CountLogged("Skip play music, play the same music again"), 1);
  EXPECT_EQ(AudioManager::lastPlayedClipMusic, a);
  AudioSource* src = manager->m_audioSource.Get();
  EXPECT_EQ(src->clip(), b);
  EXPECT_FALSE(src->isPlaying());
  EXPECT_EQ(src->outputAudioMixerGroup, config->musicGroup);
  // One play call, as with a random single clip, keeps the music going.
  manager->ClearMusicData();
  music->playRandom = true;
  manager->PlayLevelMusic();
  EXPECT_TRUE(src->isPlaying());
}

TEST_F(MusicTest, MusicIsChosenBySceneAndMood) {
  using P = ConfiguredAudioClipsAdvanced::EMusicPhilter;
  auto clip = Tone(300, 1, 8000);
  auto make = [&](const char* name, P philter) {
    auto m = MakeMusic(name, {clip});
    m->musicPhilter = philter;
    return m;
  };
  auto fallback = make("default", P::All), disabled = make("disabled", P::All), other = make("other", P::All),
       idle = make("idle", P::ForIdle), action = make("action", P::ForDynamicAction), moodA = make("moodA", P::ForIdle),
       moodB = make("moodB", P::ForIdle);
  auto config = MakeConfig();
  config->DefaultMusic.musicAudioClips = {fallback};
  auto scene = [](const char* name, bool off, std::vector<std::shared_ptr<ConfiguredAudioClipsAdvanced>> sets) {
    ConfiguredMusic m;
    m.musicSceneName = name;
    m.isDisabled = off;
    m.musicAudioClips = std::move(sets);
    return m;
  };
  config->musicByScene = {scene("Game", true, {disabled}), scene("Other", false, {other}),
                          scene("Game", false, {idle, action}), scene("Moody", false, {moodA, moodB})};

  EXPECT_EQ(ConfiguredMusic::GetAudioClipsByPlayType(P::All, "Game"), nullptr);
  EXPECT_TRUE(Logged("No music configuration found"));
  config->Init();
  struct ChoiceCase {
    const char* scene;
    P philter;
    std::vector<std::shared_ptr<ConfiguredAudioClipsAdvanced>> anyOf;
  };
  const ChoiceCase cases[] = {
      {"Game", P::All, {idle}},  // the disabled entry is passed over; All takes the first set
      {"Game", P::ForDynamicAction, {action}},
      {"Game", P::ForIdle, {idle}},
      {"Other", P::ForIdle, {other}},  // a set for All suits every mood
      {"Nowhere", P::ForIdle, {fallback}},
      {"Moody", P::ForDynamicAction, {moodA, moodB}},  // nothing suits: a random one
  };
  for (const ChoiceCase& c : cases) {
    SCOPED_TRACE(c.scene);
    auto got = ConfiguredMusic::GetAudioClipsByPlayType(c.philter, c.scene);
    EXPECT_NE(std::find(c.anyOf.begin(), c.anyOf.end(), got), c.anyOf.end());
  }
}

TEST_F(MusicTest, PlayLevelMusicNeedsAnActiveConfiguration) {
  AudioManager* manager = AddManager();
  manager->PlayLevelMusic();
  EXPECT_TRUE(Logged("Music configuration empty"));
  auto config = MakeConfig();  // its music has no sets
  config->Init();
  logLines.clear();
  manager->PlayLevelMusic();
  EXPECT_TRUE(Logged("[Audio] no configured audio to play"));
  EXPECT_FALSE(manager->m_currentGlobalMusicRoutine.IsRunning());
}

TEST_F(MusicTest, TrackIndexWrapsAfterTheLast) {
  struct WrapCase {
    int clips;
    int from;
    int to;
  };
  const WrapCase cases[] = {{3, 0, 1}, {3, 1, 2}, {3, 2, 0}, {1, 0, 0}, {0, 0, 0}};
  for (const WrapCase& c : cases) {
    ConfiguredAudioClipsAdvanced m;
    m.clips.assign(c.clips, Tone(300, 0.1f));
    m.currentMusicClipIndex = c.from;
    m.IncrementMusicClipIndex();
    EXPECT_EQ(m.currentMusicClipIndex, c.to) << c.clips << " clips from " << c.from;
  }
}

}  // namespace
}  // namespace gameaudio
