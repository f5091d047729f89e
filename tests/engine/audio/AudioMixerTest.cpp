// The mixer's bookkeeping: groups, paths, exposed parameters and the decibel scale.
#include <gtest/gtest.h>

#include "engine/audio/AudioMixer.h"

using namespace engine;

namespace {

TEST(AudioMixerTest, GroupsFormATreeUnderMaster) {
  AudioMixer mixer;
  auto sfx = mixer.AddGroup("SFX");
  auto hits = mixer.AddGroup("Hits", sfx);
  ASSERT_TRUE(sfx && hits);
  EXPECT_EQ(mixer.master()->name(), "Master");
  EXPECT_EQ(hits->path(), "Master/SFX/Hits");
  EXPECT_EQ(mixer.FindGroup("Hits"), hits);
  EXPECT_EQ(mixer.FindGroup("Master/SFX"), sfx);
  // A bare name is found anywhere in the tree, but a path must match from the root: Hits sits
  // under SFX, so leaving out that step finds nothing.
  EXPECT_EQ(mixer.FindGroup("Master/Hits"), nullptr);
  EXPECT_EQ(hits->audioMixer(), &mixer);
  // Refused: a name taken, an empty name, a parent from another mixer.
  AudioMixer other;
  EXPECT_EQ(mixer.AddGroup("SFX"), nullptr);
  EXPECT_EQ(mixer.AddGroup(""), nullptr);
  EXPECT_EQ(mixer.AddGroup("Stray", other.master()), nullptr);
  // Master, SFX and Hits: the refused calls must not leave a group behind.
  EXPECT_EQ(mixer.groups().size(), 3u);
}

TEST(AudioMixerTest, GainMultipliesDownTheTree) {
  AudioMixer mixer;
  auto music = mixer.AddGroup("Music");
  auto sub = mixer.AddGroup("Drums", music);
  struct Case {
    // Each fader gives 10^(dB/20) and the gains multiply from Master down, so two faders at
    // -6.0206 dB give 0.5 * 0.5 = 0.25. At -80 dB the gain is exactly zero, while -79.9 still
    // gives about 1.0116e-4.
    float masterDb, musicDb, drumsDb, gain;
  } cases[] = {
      {0, 0, 0, 1},      {0, -6.0206f, 0, 0.5f}, {-6.0206f, -6.0206f, 0, 0.25f}, {0, 0, -80, 0},
      {-80, 0, 0, 0},    {0, -79.9f, 0, 1.0116e-4f}, {0, 20, 0, 10},  {0, 40, 0, 10},  // the fader stops at +20
  };
  for (const Case& c : cases) {
    mixer.master()->SetVolumeDb(c.masterDb);
    music->SetVolumeDb(c.musicDb);
    sub->SetVolumeDb(c.drumsDb);
    // The tolerance is 0.1% of the expected gain; the added 1e-9 keeps it above zero for the
    // silent cases.
    EXPECT_NEAR(sub->EffectiveGain(), c.gain, c.gain * 1e-3 + 1e-9)
        << c.masterDb << " / " << c.musicDb << " / " << c.drumsDb << " dB";
  }
}

TEST(AudioMixerTest, ExposedParametersDriveTheirGroups) {
  AudioMixer mixer;
  auto music = mixer.AddGroup("Music");
  auto sfx = mixer.AddGroup("SFX");
  sfx->SetVolumeDb(-3);
  ASSERT_TRUE(mixer.ExposeVolume("Music", music));
  ASSERT_TRUE(mixer.ExposeVolume("SFX", sfx));
  EXPECT_FALSE(mixer.ExposeVolume("SFX", music)) << "a name is bound once";
  // The temporary mixer lives until the end of the full expression, so the call is refused for a
  // foreign group and not for a dead one.
  EXPECT_FALSE(mixer.ExposeVolume("Other", AudioMixer().master())) << "only its own groups";
  EXPECT_EQ(mixer.exposedParameters(), (std::vector<std::string>{"Music", "SFX"}));

  // A value no parameter has, so the check below proves that GetFloat wrote to it.
  float dB = 123;
  EXPECT_TRUE(mixer.GetFloat("SFX", dB));
  EXPECT_EQ(dB, -3);
  EXPECT_TRUE(mixer.SetFloat("Music", -80));
  EXPECT_EQ(music->EffectiveGain(), 0);
  EXPECT_TRUE(mixer.GetFloat("Music", dB));
  EXPECT_EQ(dB, -80);
  EXPECT_TRUE(mixer.SetFloat("SFX", -200));
  EXPECT_TRUE(mixer.GetFloat("SFX", dB));
  EXPECT_EQ(dB, -80) << "silence is the floor";
  // Clearing drops the override and brings back the -3 dB set on the group before it was exposed,
  // so SetFloat must not lose that value.
  EXPECT_TRUE(mixer.ClearFloat("SFX"));
  EXPECT_TRUE(mixer.GetFloat("SFX", dB));
  EXPECT_EQ(dB, -3);

  // A failed GetFloat must leave the caller's variable as it was, which the 7 shows.
  dB = 7;
  EXPECT_FALSE(mixer.SetFloat("Voices", 0));
  EXPECT_FALSE(mixer.GetFloat("Voices", dB));
  EXPECT_EQ(dB, 7);
  EXPECT_FALSE(mixer.ClearFloat("Voices"));
}

TEST(AudioMixerTest, GroupOutlivesItsMixerSafely) {
  std::shared_ptr<AudioMixerGroup> group;
  {
    AudioMixer mixer;
    group = mixer.AddGroup("SFX");
  }
  // The shared pointer keeps the group alive after its mixer is destroyed, so the group's link
  // back must have been cleared by then. The gain is then plain 1.
  EXPECT_EQ(group->audioMixer(), nullptr);
  EXPECT_EQ(group->EffectiveGain(), 1.0f);
}

}  // namespace
