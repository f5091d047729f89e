// Sound sets played through the manager and heard (or not) through the loopback mix.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/audio/AudioMixerGroup.h"
#include "engine/data/DataValue.h"
#include "game/audio/ConfiguredAudioClips.h"
#include "tests/game/audio/GameAudioFixture.h"

using namespace engine;

namespace gameaudio {
namespace {

// Each test builds a ConfiguredAudioClips, plays it through its own Play or straight through
// AudioManager::PlayWorldSound, and then checks the source made, the manager's currentClips, the
// logged lines or what the meter heard. The manager must be added before a set is played. The
// active configuration is a static that lasts from one pass of a loop to the next, so cases that
// depend on it clear it first. Sounds start, end and get cleaned up only as the tests step frames.
class SoundSetTest : public GameAudioFixture {
 protected:
  ConfiguredAudioClips Set(const std::string& description, std::vector<std::shared_ptr<AudioClip>> clips,
                           ConfiguredAudioClips::EAudioPlayType type = ConfiguredAudioClips::EAudioPlayType::Play2D) {
    ConfiguredAudioClips s;
    s.clipDescription = description;
    s.clips = std::move(clips);
    s.worldPlayType = type;
    return s;
  }
  // Matches the whole name, so a count of zero shows that a dropped play left no object of its
  // own.
  int SourcesNamed(const std::string& name) const {
    int n = 0;
    for (SceneObject* o : runtime_->Objects())
      if (o->name() == name) ++n;
    return n;
  }
};

// With neither flag set the source has no group, so sfxDb has no effect: the last case stands at
// -80 dB and is still heard.
struct MixCase {
  const char* what;
  bool ownGroup;      // the set names the SFX group itself
  bool activeConfig;  // a music configuration (with the SFX group as effects group) is active
  float sfxDb;
  bool heard;
};

TEST_F(SoundSetTest, HeardThroughTheEffectsGroupUnlessItIsAtMinus80Db) {
  AddManager();
  auto mixer = Mixer();
  auto config = MakeConfig();
  const MixCase cases[] = {
      {"own group at 0 dB", true, false, 0, true},
      {"own group at -80 dB", true, false, -80, false},
      {"configuration's effects group at 0 dB", false, true, 0, true},
      {"configuration's effects group at -80 dB", false, true, -80, false},
      {"no group: the mixer has no say", false, false, -80, true},
  };
  for (const MixCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Without this the configuration activated by the two cases before would still give the last
    // case the SFX group, and its source must have none.
    MusicConfigurations::m_musicConfigurations = nullptr;
    if (c.activeConfig) config->Init();
    ASSERT_TRUE(mixer->SetFloat("SFX", c.sfxDb));
    ConfiguredAudioClips set = Set("Blip", {Tone(440, 0.3f)});
    if (c.ownGroup) set.m_audioMixerGroup = mixer->FindGroup("SFX");
    meter.Reset();
    set.Play();
    ASSERT_EQ(AudioManager::instance->currentClips.size(), 1u);
    AudioSource* src = AudioManager::instance->currentClips[0].Get();
    EXPECT_EQ(src->outputAudioMixerGroup, (c.ownGroup || c.activeConfig) ? mixer->FindGroup("SFX") : nullptr);
    StepFrames(12);
    if (c.heard)
      EXPECT_GT(meter.Peak(), 0.1f);
    else
      EXPECT_LT(meter.Peak(), 1e-5f);
    StepSeconds(0.4f);  // the tone ends and the cleanup takes the source away
    // The next pass asserts exactly one current clip, so a source left over here would fail it.
    EXPECT_TRUE(AudioManager::instance->currentClips.empty());
  }
}

// For a dropped sound there is no source to read, so its pitch and priority are not checked.
struct DistanceCase {
  const char* what;
  ConfiguredAudioClips::EAudioPlayType type;
  float cameraDistance;  // metres from the set's position (the origin)
  bool plays;
  float pitch;
  int priority;
};

TEST_F(SoundSetTest, ThreeDimensionalSetsFollowTheCameraDistanceRule) {
  AddManager();
  using T = ConfiguredAudioClips::EAudioPlayType;
  const DistanceCase cases[] = {
      // d = distance² / 500: 900 / 500 = 1.8 is beyond the rule, 100 / 500 = 0.2 lowers the pitch by 0.2 / 1.2.
      {"3D at 30 m is dropped", T::Play3D, 30, false, 0, 0},
      {"3D at 10 m plays lower", T::Play3D, 10, true, 1 - 0.2f / 1.2f, 1},
      {"2D plays at any distance", T::Play2D, 30, true, 1, 0},
  };
  for (const DistanceCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The set's position stays at the origin, so the camera's z alone is the distance.
    SceneObject* camera = AddCamera(Vector3(0, 0, c.cameraDistance));
    ConfiguredAudioClips set = Set("Tone", {Tone(440, 1.0f)}, c.type);
    AudioSource* src = AudioManager::PlayWorldSound(&set, 0, true);
    StepFrame();  // the frame the source is made in
    meter.Reset();
    meter.keep = true;
    StepFrames(30);
    if (!c.plays) {
      EXPECT_EQ(src, nullptr);
      EXPECT_EQ(SourcesNamed("audio_Tone"), 0);  // the object made for the play went again
      EXPECT_LT(meter.Peak(), 1e-5f);
    } else {
      ASSERT_NE(src, nullptr);
      EXPECT_NEAR(src->pitch, c.pitch, 1e-4);
      // The 3D case gets 1 because nothing else is playing: 0 sources + 1.
      EXPECT_EQ(src->priority, c.priority);
      if (c.type == T::Play3D) {
        EXPECT_FLOAT_EQ(src->minDistance, 1);
        EXPECT_FLOAT_EQ(src->maxDistance, 10);
      }
      // The pitch must be audible, not just set: at 10 m it is 1 - 0.2 / 1.2 = 0.833, so the 440
      // Hz tone has to come out near 367 Hz, within 2 %.
      EXPECT_NEAR(Frequency(meter.samples), 440 * c.pitch, 440 * c.pitch * 0.02);
      // Ends the one-second tone early. The frames stepped below let the cleanup drop it, so it
      // neither sounds in the next case nor counts towards its priority.
      src->Stop();
    }
    meter.keep = false;
    StepFrames(3);
    // The next case adds its own camera, and this one must not be there to be measured against.
    Destroy(camera);
    StepFrame();
  }
}

// delayVariations is the longest delay in seconds, and sources is how many have started once every
// delay has run out.
struct ModeCase {
  const char* what;
  bool playRandom;
  float delayVariations;
  int sources;
};

TEST_F(SoundSetTest, PlayModesAndDelays) {
  AddManager();
  const ModeCase cases[] = {
      {"all clips at once", false, 0, 3},
      {"one random clip", true, 0, 1},
      {"every clip after its own delay", false, 0.5f, 3},
      {"one random clip after a delay", true, 0.5f, 1},
  };
  // Two-second tones outlast the 0.6 s watched below, so no source ends and leaves the list before
  // it is counted.
  std::vector<std::shared_ptr<AudioClip>> clips = {Tone(300, 2), Tone(400, 2), Tone(500, 2)};
  for (const ModeCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A reference to the manager's own list, so it shows the sources that arrive while frames are
    // stepped.
    auto& current = AudioManager::instance->currentClips;
    ConfiguredAudioClips set = Set("Chord", clips);
    set.playRandom = c.playRandom;
    set.delayVariations = c.delayVariations;
    const double start = runtime().time().gameTime;
    set.Play(Vector3(1, 2, 3));
    EXPECT_EQ(set.clipWorldPosition, Vector3(1, 2, 3));
    // Without a delay the sources exist as soon as Play returns; with one, nothing starts inside
    // the call.
    EXPECT_EQ(current.size(), c.delayVariations > 0 ? 0u : size_t(c.sources));
    std::vector<double> startedAt;
    // 0.6 s leaves a margin over the longest delay of 0.5 s.
    while (runtime().time().gameTime - start < 0.6) {
      StepFrame();
      while (startedAt.size() < current.size()) startedAt.push_back(runtime().time().gameTime - start);
    }
    ASSERT_EQ(current.size(), size_t(c.sources));
    std::vector<std::shared_ptr<AudioClip>> played;
    for (auto& s : current) played.push_back(s->clip());
    if (!c.playRandom) {
      if (c.delayVariations == 0) {
        EXPECT_EQ(played, clips);  // in list order
      } else {
        // Random delays decide which clip starts first, so only the contents can be compared, not
        // the order.
        EXPECT_TRUE(std::is_permutation(played.begin(), played.end(), clips.begin()));
        // each waits its own random time
        EXPECT_FALSE(startedAt[0] == startedAt[1] && startedAt[1] == startedAt[2]);
      }
    }
    // Times are taken after a step, so even an undelayed source is recorded one frame late; the
    // 1.5 frames allow for that.
    for (double t : startedAt) EXPECT_LE(t, c.delayVariations + 1.5 / fps);
    for (auto& s : current) s->Stop();
    StepFrames(3);
    EXPECT_TRUE(current.empty());
  }
  // One line per Play, not per clip: the four cases start 3 + 1 + 3 + 1 = 8 sources but log four
  // times.
  EXPECT_EQ(CountLogged("SOUND play Chord"), 4);
}

TEST_F(SoundSetTest, AnEmptySetOnlyLogs) {
  AddManager();
  ConfiguredAudioClips set;
  set.Play(Vector3(5, 0, 0));
  EXPECT_TRUE(Logged("SOUND play Custom"));
  EXPECT_EQ(set.clipWorldPosition, Vector3(0, 0, 0));  // returned before the position was taken
  EXPECT_TRUE(AudioManager::instance->currentClips.empty());
  EXPECT_EQ(errorCount(), 0);
}

TEST_F(SoundSetTest, SourcesComeFromTheConfigurationTemplateOrAreBare) {
  AddManager();
  ConfiguredAudioClips set = Set("Thud", {Tone(200, 0.5f)}, ConfiguredAudioClips::EAudioPlayType::Play3D);
  // Away from the origin, so that a source placed at the set's position can be told from one left
  // at the origin.
  set.clipWorldPosition = Vector3(3, 0, 4);
  // Without a configuration: a bare source on a new object at the origin.
  AudioSource* bare = AudioManager::PlayWorldSound(&set, 0, false);
  ASSERT_NE(bare, nullptr);
  EXPECT_EQ(bare->gameObject()->name(), "audio_Thud");
  EXPECT_EQ(bare->transform()->position(), Vector3(0, 0, 0));
  EXPECT_EQ(AudioManager::source.Get(), bare);
  EXPECT_EQ(AudioManager::clipObj.Get(), bare->gameObject());
  // With one: a copy of its template at the set's position.
  auto config = MakeConfig();
  config->Init();
  // No frame has passed since the first play, so the bare source still counts as playing and this
  // one gets priority 1 + 1 = 2.
  AudioSource* copied = AudioManager::PlayWorldSound(&set, 0, false);
  ASSERT_NE(copied, nullptr);
  EXPECT_EQ(copied->gameObject()->name(), "SoundSource");
  EXPECT_EQ(copied->transform()->position(), Vector3(3, 0, 4));
  EXPECT_EQ(copied->priority, 2);  // 3D: the sources playing + 1
  EXPECT_FALSE(copied->playOnAwake);  // the template's own settings stay
}

struct FailureCase {
  const char* what;
  int clipIndex;
  bool noSet;
  const char* templateText;  // a configuration whose source template is this (null: none active)
  const char* error;
};

TEST_F(SoundSetTest, FailuresAreLoggedAndPlayNothing) {
  AddManager();
  const FailureCase cases[] = {
      {"no set", 0, true, nullptr, "[Audio] no configured audio to play"},
      {"index past the end", 3, false, nullptr, "Cant find clip at index: 3"},
      {"negative index", -1, false, nullptr, "Cant find clip at index: -1"},
      {"template without a source", 0, false, R"({"name": "Silent"})", "Source is null"},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Keeps the cases independent of their order: a case that calls Init would otherwise leave its
    // template in force for the next.
    MusicConfigurations::m_musicConfigurations = nullptr;
    auto config = MakeConfig();
    // The configuration is made either way but becomes active only through Init, so the cases
    // without a template run with none.
    if (c.templateText) {
      config->audioSource = std::make_shared<ObjectTemplate>(DataValue::Parse(c.templateText, "silent.template.json"),
                                                             "silent.template.json");
      config->Init();
    }
    // One clip makes 0 the only valid index, so 3 and -1 fall outside on either side.
    ConfiguredAudioClips set = Set("Fail", {Tone(300, 0.2f)});
    logLines.clear();
    EXPECT_EQ(AudioManager::PlayWorldSound(c.noSet ? nullptr : &set, c.clipIndex, true), nullptr);
    EXPECT_TRUE(Logged(c.error));
    EXPECT_TRUE(AudioManager::instance->currentClips.empty());
    // Gives an object whose removal waits for the frame time to go before the search.
    StepFrame();
    EXPECT_EQ(runtime().Find("Silent"), nullptr);  // no stray object is left behind
  }
}

TEST_F(SoundSetTest, PitchSpreadAndPitchAreAddedToTheSourcePitch) {
  AddManager();
  ConfiguredAudioClips set = Set("Spread", {Tone(300, 0.2f)});
  set.pitchVariance = 0.2f;
  // Added to the source's own pitch of 1, this centres the results on 1.5, and the variance
  // spreads them from 1.3 to 1.7.
  set.pitch = 0.5f;
  // Both start beyond any pitch the set can give, so the first play replaces them.
  float lo = 10, hi = -10;
  for (int i = 0; i < 40; ++i) {
    AudioSource* s = AudioManager::PlayWorldSound(&set, 0, true);
    ASSERT_NE(s, nullptr);
    lo = std::min(lo, s->pitch);
    hi = std::max(hi, s->pitch);
  }
  EXPECT_GE(lo, 1.5f - 0.2f - 1e-5f);
  EXPECT_LE(hi, 1.5f + 0.2f + 1e-5f);
  // Forty plays must cover more than half of the 0.4 wide range; a variance that was ignored would
  // give 0.
  EXPECT_GT(hi - lo, 0.2f);  // spread, not a constant
}

}  // namespace
}  // namespace gameaudio
