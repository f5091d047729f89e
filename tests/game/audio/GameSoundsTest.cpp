// The sound behaviour: every hub event with a sound plays its set (in the world, from where it
// happened, for the sets played in 3D), the finish steps up in pitch, quick flips of thin and fat
// stay quiet, and big moments duck the music and bring it back.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>

#include "engine/core/Time.h"
#include "game/audio/GameSounds.h"
#include "game/core/EventsController.h"
#include "tests/game/audio/GameAudioFixture.h"

using namespace engine;
using EGameOverReason = EventsController::EGameOverReason;
using T = ConfiguredAudioClips::EAudioPlayType;

namespace gameaudio {
namespace {

class GameSoundsTest : public GameAudioFixture {
 protected:
  void SetUp() override {
    GameAudioFixture::SetUp();
    AddManager();
    config = MakeConfig();
    config->Init();
    mixer = Mixer();
    engine::SceneObject* o = engine::CreateObject("Sounds");
    sounds = o->AddComponent<GameSounds>();
    sounds->audioMixer = mixer;
  }
  static ConfiguredAudioClips Set(const std::shared_ptr<AudioClip>& clip, T type) {
    ConfiguredAudioClips s;
    s.clipDescription = clip->name();
    s.clips = {clip};
    s.worldPlayType = type;
    return s;
  }
  // The sources the manager started since `before` of them.
  std::vector<AudioSource*> Started(size_t before) const {
    std::vector<AudioSource*> out;
    const auto& list = AudioManager::instance->currentClips;
    for (size_t i = before; i < list.size(); ++i) out.push_back(list[i].Get());
    return out;
  }
  float DuckDb() const {
    float db = 99;
    EXPECT_TRUE(mixer->GetFloat("MusicDuck", db));
    return db;
  }

  std::shared_ptr<MusicConfigurations> config;
  std::shared_ptr<AudioMixer> mixer;
  GameSounds* sounds = nullptr;
};

struct EventCase {
  const char* event;
  ConfiguredAudioClips GameSounds::*set;
  T type;
  std::function<void(const Vector3&)> raise;
  bool ducks;
};
std::ostream& operator<<(std::ostream& os, const EventCase& c) { return os << c.event; }

TEST_F(GameSoundsTest, EachEventPlaysItsSetAndWorldSoundsComeFromWhereTheyHappened) {
  // The camera sits 30 m from the events, beyond the distance rule of Play, as the follow camera
  // of a long snake does: a sound of the world is still heard, at its own pitch.
  AddCamera(Vector3(0, 5, 10));
  const Vector3 at(3, 5, 40);
  const EventCase cases[] = {
      {"OnSnakeAteFood", &GameSounds::foodEaten, T::Play3D, [](const Vector3& p) { HUB_RAISE(OnSnakeAteFood, p); }, false},
      {"OnSnakeLostSegment", &GameSounds::segmentLost, T::Play3D,
       [](const Vector3& p) { HUB_RAISE(OnSnakeLostSegment, p); }, false},
      {"OnSnakeScrapedWall", &GameSounds::wallScraped, T::Play3D,
       [](const Vector3& p) { HUB_RAISE(OnSnakeScrapedWall, p); }, false},
      {"OnSpearTrapHit", &GameSounds::spearTrap, T::Play3D, [](const Vector3& p) { HUB_RAISE(OnSpearTrapHit, p); }, true},
      {"OnSnakeSizeChanged thin", &GameSounds::becameThin, T::Play2D,
       [](const Vector3&) { HUB_RAISE(OnSnakeSizeChanged, false); }, false},
      {"OnSnakeSizeChanged fat", &GameSounds::becameFat, T::Play2D,
       [](const Vector3&) { HUB_RAISE(OnSnakeSizeChanged, true); }, false},
      {"OnSnakeFragEnterFinish", &GameSounds::finishCrossed, T::Play2D,
       [](const Vector3&) { HUB_RAISE(OnSnakeFragEnterFinish); }, false},
      {"OnGameOver Win", &GameSounds::levelWon, T::Play2D,
       [](const Vector3&) { HUB_RAISE(OnGameOver, EGameOverReason::Win); }, true},
      {"OnGameOver Lose", &GameSounds::levelLost, T::Play2D,
       [](const Vector3&) { HUB_RAISE(OnGameOver, EGameOverReason::Lose); }, true},
      {"OnUITap", &GameSounds::uiTap, T::Play2D, [](const Vector3&) { HUB_RAISE(OnUITap); }, false},
  };
  float hz = 300;
  for (const EventCase& c : cases) {
    auto clip = Tone(hz += 40, 0.3f, 8000, 0.5f, c.event);
    sounds->*c.set = Set(clip, c.type);
  }
  for (const EventCase& c : cases) {
    SCOPED_TRACE(c.event);
    StepSeconds(2);  // past the duck and the thin/fat interval of the case before
    ASSERT_FLOAT_EQ(DuckDb(), 0);
    const size_t before = AudioManager::instance->currentClips.size();
    c.raise(at);
    std::vector<AudioSource*> started = Started(before);
    ASSERT_EQ(started.size(), 1u);
    AudioSource* src = started[0];
    EXPECT_EQ(src->clip(), (sounds->*c.set).clips[0]);
    EXPECT_NEAR(src->pitch, 1, 1e-4);
    if (c.type == T::Play3D) {
      EXPECT_FLOAT_EQ(src->spatialBlend, 1);
      EXPECT_LT(glm::distance(src->transform()->position(), at), 1e-4f);
    } else {
      EXPECT_FLOAT_EQ(src->spatialBlend, 0);
    }
    EXPECT_FLOAT_EQ(DuckDb(), c.ducks ? sounds->duckDb : 0);
    meter.Reset();
    StepFrames(6);
    EXPECT_GT(meter.Peak(), 0.01f) << "heard";
  }
  // Restart and Exit end no level: nothing to hear.
  const size_t before = AudioManager::instance->currentClips.size();
  HUB_RAISE(OnGameOver, EGameOverReason::Restart);
  HUB_RAISE(OnGameOver, EGameOverReason::Exit);
  EXPECT_EQ(AudioManager::instance->currentClips.size(), before);
  EXPECT_EQ(errorCount(), 0);
}

TEST_F(GameSoundsTest, EachSegmentOverTheFinishRingsAStepHigherAndANewLevelStartsAgain) {
  sounds->finishCrossed = Set(Tone(600, 0.3f), T::Play2D);
  sounds->finishPitchStep = 0.05f;
  const size_t before = AudioManager::instance->currentClips.size();
  for (int i = 0; i < 3; ++i) HUB_RAISE(OnSnakeFragEnterFinish);
  std::vector<AudioSource*> started = Started(before);
  ASSERT_EQ(started.size(), 3u);
  EXPECT_NEAR(started[0]->pitch, 1.0f, 1e-4);
  EXPECT_NEAR(started[1]->pitch, 1.05f, 1e-4);
  EXPECT_NEAR(started[2]->pitch, 1.10f, 1e-4);
  EXPECT_FLOAT_EQ(sounds->finishCrossed.pitch, 0) << "the configured set keeps its pitch";
  HUB_RAISE(OnNewSceneLoaded);
  const size_t next = AudioManager::instance->currentClips.size();
  HUB_RAISE(OnSnakeFragEnterFinish);
  ASSERT_EQ(Started(next).size(), 1u);
  EXPECT_NEAR(Started(next)[0]->pitch, 1.0f, 1e-4);
}

TEST_F(GameSoundsTest, AQuickerFlipOfThinAndFatThanTheIntervalStaysQuiet) {
  sounds->becameThin = Set(Tone(500, 0.2f), T::Play2D);
  sounds->becameFat = Set(Tone(250, 0.2f), T::Play2D);
  sounds->sizeChangeInterval = 0.12f;
  StepSeconds(0.5f);
  const size_t before = AudioManager::instance->currentClips.size();
  HUB_RAISE(OnSnakeSizeChanged, false);
  StepSeconds(0.05f);
  HUB_RAISE(OnSnakeSizeChanged, true);  // 0.05 s later: quiet
  EXPECT_EQ(Started(before).size(), 1u);
  StepSeconds(0.1f);
  HUB_RAISE(OnSnakeSizeChanged, true);  // 0.15 s after the first: heard
  ASSERT_EQ(Started(before).size(), 2u);
  EXPECT_EQ(Started(before)[1]->clip(), sounds->becameFat.clips[0]);
}

TEST_F(GameSoundsTest, TheDuckHoldsThenComesBackOnRealTimeAndNeverOutlivesTheBehaviour) {
  sounds->duckDb = -9;
  sounds->duckHoldSeconds = 0.6f;
  sounds->duckReleaseSeconds = 0.8f;
  engine::Time::SetTimeScale(0.25f);  // a slowed game ducks for the same real time
  HUB_RAISE(OnEnemyKilled);
  EXPECT_FLOAT_EQ(DuckDb(), -9);
  StepSeconds(0.5f);
  EXPECT_FLOAT_EQ(DuckDb(), -9);  // held
  StepSeconds(0.5f);              // 0.4 s into the release
  EXPECT_NEAR(DuckDb(), -4.5f, 0.4f);
  StepSeconds(0.5f);
  EXPECT_FLOAT_EQ(DuckDb(), 0);
  engine::Time::SetTimeScale(1);

  // The music group is what goes down: a tone routed through it is quieter while ducked.
  auto groupGain = [&] { return mixer->FindGroup("Music")->EffectiveGain(); };
  const float full = groupGain();
  sounds->DuckMusic();
  EXPECT_NEAR(groupGain(), full * AudioMixerGroup::DbToLinear(-9), 1e-4);

  // Gone in mid-duck: the music comes back up at once.
  engine::DestroyImmediate(sounds->gameObject());
  EXPECT_FLOAT_EQ(DuckDb(), 0);
  const size_t before = AudioManager::instance->currentClips.size();
  HUB_RAISE(OnUITap);
  HUB_RAISE(OnGameOver, EGameOverReason::Win);
  EXPECT_EQ(AudioManager::instance->currentClips.size(), before) << "no handler left behind";
}

}  // namespace
}  // namespace gameaudio
