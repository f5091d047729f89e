// The music and effects switches: the store and the mixer parameters, each switch on its own
// group; the listener volume is none of theirs.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "engine/data/TypeRegistry.h"
#include "game/core/PlayerData.h"
#include "tests/game/audio/GameAudioFixture.h"

using namespace engine;

namespace gameaudio {
namespace {

// Adds to the audio fixture what the switch tests share. Each test seeds the store, lets
// MakeAudioData build a component, flips a switch, then reads the result back in the store (GetInt
// with -1 as the fallback) and on the mixer (Db), so a switch that reaches only one of the two
// fails.
class SwitchesTest : public GameAudioFixture {
 protected:
  AudioData* MakeAudioData() {
    SceneObject* o = CreateObject("Audio");
    o->SetActive(false);  // fields first, as the level data sets them, then creation
    auto* data = o->AddComponent<AudioData>();
    data->audioMixer = Mixer();
    o->SetActive(true);
    return data;
  }
  // dB starts at 123, which is none of the levels the tests expect, so a value left unfilled also
  // fails the caller's comparison.
  float Db(const char* parameter) {
    float dB = 123;
    EXPECT_TRUE(Mixer()->GetFloat(parameter, dB));
    return dB;
  }
  // -1: the key was never written.
  void Store(const char* key, int value) {
    // A negative value skips the write but does not erase a key stored earlier. The -1 rows
    // therefore have to come first in the case tables, while the key is still absent.
    if (value >= 0) store().SetInt(key, value);
  }
  // Stands in for a subscriber. The events are static and outlive the test, so a local Counter has
  // to be removed from them before it goes out of scope.
  struct Counter {
    int n = 0;
    void On() { ++n; }
  };
};

// `line` is the expected log text, which gives the state before the flip, music first: stored 1
// and 0 log True-False and end as 0 and 1.
struct ToggleCase {
  int music, sfx;  // stored before (-1: absent)
  const char* line;
  int musicAfter, sfxAfter;
  float musicDb, sfxDb;
};

// Flips both switches from each starting state. In the last row a stored 5 counts as on: effects
// go from 5 to 0 and their group to -80 dB, while music goes from 0 to 1 and its group to 0 dB.
TEST_F(SwitchesTest, SoundEnableDisableFlipsBothOnTheirOwnGroups) {
  const ToggleCase cases[] = {
      {-1, -1, "Call sound sett - True-True", 0, 0, -80, -80},
      {0, 0, "Call sound sett - False-False", 1, 1, 0, 0},
      {1, 0, "Call sound sett - True-False", 0, 1, -80, 0},
      {0, 5, "Call sound sett - False-True", 1, 0, 0, -80},
  };
  for (const ToggleCase& c : cases) {
    SCOPED_TRACE(c.line);
    Store("Music", c.music);
    Store("SFX", c.sfx);
    AudioData* data = MakeAudioData();
    Counter musicEvents, sfxEvents;
    AudioData::OnMusicChange.Add(&musicEvents, &Counter::On);
    AudioData::OnSFXChange.Add(&sfxEvents, &Counter::On);
    // Drops whatever set-up logged, so the single line expected below can only come from the flip.
    logLines.clear();
    AudioListener::SetVolume(1);
    data->SoundEnableDisable();
    // Unsubscribing comes before the checks because a failing ASSERT returns from the test at once
    // and would leave the static events pointing at dead counters.
    AudioData::OnMusicChange.Remove(&musicEvents, &Counter::On);
    AudioData::OnSFXChange.Remove(&sfxEvents, &Counter::On);
    ASSERT_EQ(logLines.size(), 1u);
    EXPECT_EQ(logLines[0].level, LogLevel::Error);
    EXPECT_EQ(logLines[0].text, c.line);
    EXPECT_EQ(store().GetInt("Music", -1), c.musicAfter);
    EXPECT_EQ(store().GetInt("SFX", -1), c.sfxAfter);
    EXPECT_FLOAT_EQ(Db("Music"), c.musicDb);
    EXPECT_FLOAT_EQ(Db("SFX"), c.sfxDb);
    EXPECT_FLOAT_EQ(AudioListener::volume(), 1);  // effects on with music off stay heard
    EXPECT_EQ(musicEvents.n, 1);
    EXPECT_EQ(sfxEvents.n, 1);
    // The component goes before the next row builds its own. The store is not cleared between
    // rows; the next Store calls overwrite both keys.
    DestroyImmediate(data->gameObject());
  }
}

struct CreationCase {
  int music;  // stored (-1: absent)
  bool on;
};

TEST_F(SwitchesTest, CreationReadsTheSwitchesAndLeavesTheListenerAndTheMixerAlone) {
  // A stored 3 reads as on just like 1; of the stored values here only 0 is off.
  const CreationCase cases[] = {{-1, true}, {0, false}, {1, true}, {3, true}};
  auto mixer = Mixer();
  for (const CreationCase& c : cases) {
    SCOPED_TRACE(c.music);
    Store("Music", c.music);
    // -10 dB and the listener's 0.5 are values no switch sets (those are 0 and -80 dB), so a
    // creation that touched either would show.
    ASSERT_TRUE(mixer->SetFloat("Music", -10));
    AudioListener::SetVolume(0.5f);
    AudioData* data = MakeAudioData();
    // The components of earlier rows are not destroyed here, so this also expects the newest one
    // to take over Get.
    EXPECT_EQ(AudioData::Get.Get(), data);
    EXPECT_FLOAT_EQ(AudioListener::volume(), 0.5f);
    EXPECT_FLOAT_EQ(Db("Music"), -10);
    EXPECT_EQ(data->music(), c.on);
    EXPECT_TRUE(data->sound());  // absent reads as on
  }
}

// Follows one component through each setter, so the counters add up over the test: one music
// event, and two effects events from switching off and on again.
TEST_F(SwitchesTest, SingleSwitchesAndTheMenuMute) {
  AudioData* data = MakeAudioData();
  Counter musicEvents, sfxEvents;
  AudioData::OnMusicChange.Add(&musicEvents, &Counter::On);
  AudioData::OnSFXChange.Add(&sfxEvents, &Counter::On);
  data->setMusic(false);
  EXPECT_EQ(store().GetInt("Music", -1), 0);
  EXPECT_FLOAT_EQ(Db("Music"), -80);
  EXPECT_EQ(musicEvents.n, 1);
  EXPECT_EQ(sfxEvents.n, 0);
  EXPECT_FLOAT_EQ(AudioListener::volume(), 1);
  data->setSound(false);
  data->setSound(true);
  EXPECT_EQ(store().GetInt("SFX", -1), 1);
  EXPECT_FLOAT_EQ(Db("SFX"), 0);
  EXPECT_EQ(sfxEvents.n, 2);
  // The menu mute lowers only the mixer group and leaves the stored switch alone, which is what
  // lets SetSFXMixerGroup bring the group back to 0 dB from the switch.
  data->DisableSFXOnMenu();
  EXPECT_FLOAT_EQ(Db("SFX"), -80);
  EXPECT_TRUE(data->sound());  // the switch stays on
  data->SetSFXMixerGroup();
  EXPECT_FLOAT_EQ(Db("SFX"), 0);
  AudioData::OnMusicChange.Remove(&musicEvents, &Counter::On);
  AudioData::OnSFXChange.Remove(&sfxEvents, &Counter::On);

  EXPECT_TRUE(PlayerData::vibration());
  // The absent key reads as on, so the first flip stores 0 and the second stores 1.
  data->VibrationEnableDisable();
  EXPECT_EQ(store().GetInt("Vibration", -1), 0);
  data->VibrationEnableDisable();
  EXPECT_EQ(store().GetInt("Vibration", -1), 1);
}

TEST_F(SwitchesTest, WithoutAMixerTheSwitchStillStores) {
  AudioData* data = MakeAudioData();
  // The mixer is taken away only after creation, so the one error expected below comes from the
  // switch failing to reach it.
  data->audioMixer.reset();
  data->setMusic(false);
  EXPECT_EQ(store().GetInt("Music", -1), 0);
  EXPECT_EQ(errorCount(), 1);
}

struct GroupCase {
  const char* label;
  int music, sfx;  // stored
  bool musicHeard, sfxHeard;
};

// GoogleTest finds this by argument lookup and prints the label in its messages in place of the
// raw bytes of the struct.
void PrintTo(const GroupCase& c, std::ostream* os) { *os << c.label; }

class SwitchGroupTest : public SwitchesTest, public ::testing::WithParamInterface<GroupCase> {};

// The stored switches put on the mixer as the level's music starter does, then one sound in each
// group: each switch silences its own group and nothing else.
TEST_P(SwitchGroupTest, EachSwitchSilencesOnlyItsOwnGroup) {
  const GroupCase& c = GetParam();
  AddManager();
  store().SetInt("Music", c.music);
  store().SetInt("SFX", c.sfx);
  AudioData* data = MakeAudioData();
  // Creation leaves the mixer alone, so the stored switches have to be applied by hand before
  // anything is measured.
  data->SetMusicMixerGroup();
  data->SetSFXMixerGroup();
  for (const char* group : {"Music", "SFX"}) {
    SCOPED_TRACE(group);
    ConfiguredAudioClips set;
    set.clips = {Tone(440, 0.5f)};
    set.worldPlayType = ConfiguredAudioClips::EAudioPlayType::Play2D;
    set.m_audioMixerGroup = Mixer()->FindGroup(group);
    // Clears the peak of the previous group, which would otherwise count for this one.
    meter.Reset();
    set.Play();
    StepFrames(10);
    // The clip has to be playing even when its group is off; otherwise a sound that never started
    // would pass as silenced.
    EXPECT_TRUE(AudioManager::instance->currentClips.back()->isPlaying());
    const bool heard = std::string(group) == "Music" ? c.musicHeard : c.sfxHeard;
    if (heard) {
      EXPECT_GT(meter.Peak(), 0.05f);
    } else {
      // A gain of -80 dB is a factor of 0.0001, so this limit of 0.00001 is tighter than that gain
      // alone would give a full-scale tone.
      EXPECT_LT(meter.Peak(), 1e-5f);
    }
    StepFrames(40);  // the tone ends
  }
}

// Covers the four on/off combinations. The labels become part of the test names, so they must be
// unique and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Switches, SwitchGroupTest,
                         ::testing::Values(GroupCase{"BothOn", 1, 1, true, true}, GroupCase{"MusicOff", 0, 1, false, true},
                                           GroupCase{"EffectsOff", 1, 0, true, false},
                                           GroupCase{"BothOff", 0, 0, false, false}),
                         [](const auto& info) { return std::string(info.param.label); });

// Looks the methods up by name as strings, so renaming or unregistering one fails here although
// the C++ callers still compile.
TEST_F(SwitchesTest, InterfaceControlsCanBindEverySwitch) {
  const TypeInfo* info = TypeRegistry::Find("AudioData");
  ASSERT_NE(info, nullptr);
  for (const char* m : {"setMusic", "setSound", "SetMusicMixerGroup", "SetSFXMixerGroup", "DisableSFXOnMenu",
                        "SoundEnableDisable", "VibrationEnableDisable"})
    EXPECT_NE(TypeRegistry::FindMethodIn(*info, m), nullptr) << m;
}

}  // namespace
}  // namespace gameaudio
