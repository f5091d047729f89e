/*
 * Builds a small asset folder under the save directory, partly copied from the folder named by
 * SERPENT_ASSETS and partly written by hand, and loads it through an AssetDatabase. One template
 * is instantiated and the resulting source, clip and mixer group are compared with the JSON. Then
 * a template and a sound that cannot load are tried: Load must give null and ErrorFor must say
 * why. The files have to exist before they are loaded, and the database is made current before the
 * first load.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/data/AssetDatabase.h"
#include "engine/data/ObjectTemplate.h"
#include "tests/support/EngineFixture.h"

using namespace engine;

namespace {

class AudioDataTest : public testsupport::EngineFixture {};

TEST_F(AudioDataTest, SourcesMixersAndClipsLoadFromData) {
  const char* assets = std::getenv("SERPENT_ASSETS");
  ASSERT_NE(assets, nullptr);
  auto root = saveDir() / "assets";
  std::filesystem::create_directories(root / "audio");
  std::filesystem::create_directories(root / "sounds");
  std::filesystem::copy_file(std::filesystem::path(assets) / "audio/GameMixer.asset.json", root / "audio/GameMixer.asset.json");
  std::filesystem::copy_file(std::filesystem::path(assets) / "sounds/pickup_blip_1.wav", root / "sounds/blip.wav");
  // The stream is a temporary, so it is flushed and closed at the end of the statement and the
  // database reads a complete file.
  std::ofstream(root / "s.template.json") << R"({"components": [{"type": "AudioSource", "clip": "sounds/blip.wav",
      "volume": 0.5, "spatialBlend": 1, "rolloffMode": "Linear", "playOnAwake": false,
      "outputAudioMixerGroup": "audio/GameMixer.asset.json#SFX"}]})";
  // The mixer file itself exists here, so the failure has to come from the group name after the
  // '#'.
  std::ofstream(root / "bad.template.json") << R"({"components": [{"type": "AudioSource",
      "outputAudioMixerGroup": "audio/GameMixer.asset.json#Voices"}]})";
  // The file is present but holds plain text, which makes this a decoding failure and not a
  // missing file.
  std::ofstream(root / "sounds/noise.wav") << "not a sound";
  AssetDatabase db(root);
  AssetDatabase::SetCurrent(&db);
  auto tpl = db.Load<ObjectTemplate>("s.template.json");
  ASSERT_TRUE(tpl) << db.ErrorFor("s.template.json");
  SceneObject* obj = Instantiate(tpl);
  auto* src = obj->GetComponent<AudioSource>();
  ASSERT_NE(src, nullptr);
  ASSERT_TRUE(src->clip());
  EXPECT_GT(src->clip()->length(), 0.0f);
  EXPECT_FLOAT_EQ(src->volume, 0.5f);
  EXPECT_EQ(src->rolloffMode, AudioRolloffMode::Linear);
  ASSERT_TRUE(src->outputAudioMixerGroup);
  EXPECT_EQ(src->outputAudioMixerGroup->name(), "SFX");
  auto mixer = db.Load<AudioMixer>("audio/GameMixer.asset.json");
  // Compares addresses: loading the mixer directly must give the same object the template refers
  // to, or a volume set on one would not reach the other's groups.
  EXPECT_EQ(src->outputAudioMixerGroup->audioMixer(), mixer.get());
  EXPECT_TRUE(mixer->SetFloat("Music", -80));
  // A group's own volume comes from the data ("volumeDb"); groups without one are at 0 dB.
  ASSERT_TRUE(mixer->FindGroup("World"));
  EXPECT_FLOAT_EQ(mixer->FindGroup("World")->volumeDb(), 14);
  EXPECT_EQ(mixer->FindGroup("World")->path(), "Master/SFX/World");
  EXPECT_FLOAT_EQ(mixer->FindGroup("SFX")->volumeDb(), 0);
  EXPECT_EQ(db.Load("bad.template.json"), nullptr);
  EXPECT_NE(db.ErrorFor("bad.template.json").find("has no group \"Voices\""), std::string::npos);
  EXPECT_EQ(db.Load("sounds/noise.wav"), nullptr);
  EXPECT_NE(db.ErrorFor("sounds/noise.wav").find("sounds/noise.wav"), std::string::npos);
  // The database is a local, so the global pointer to it is cleared before it goes out of scope.
  AssetDatabase::SetCurrent(nullptr);
}

}  // namespace
