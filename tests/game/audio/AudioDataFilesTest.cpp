// Sound sets, music and switches as the level data writes them, the files the game ships, and
// the shipped game making music through them.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/audio/AudioMixerGroup.h"
#include "engine/data/Resources.h"
#include "game/audio/AudioHolder.h"
#include "game/audio/LevelMusicStarter.h"
#include "game/core/SceneController.h"
#include "tests/game/audio/GameAudioFixture.h"

using namespace engine;

namespace gameaudio {
namespace {

// Checks how audio sets, music configurations and level music are read from JSON, and how the
// shipped game plays through them. The loading and refusal tests write small files into a private
// data folder and read them through a database of their own, which must be made current first. The
// remaining tests use the fixture's shipped database, either loading its files directly or
// starting the whole game and inspecting the manager, the mixer and the measured output.
class AudioDataFilesTest : public GameAudioFixture {
 protected:
  // A database over a folder of our own, holding the shipped mixer and a few sounds.
  void UseOwnData() {
    // The shipped root is only read from; everything the tests write lands under the save folder.
    const std::filesystem::path shipped = db_->root();
    root = saveDir() / "data";
    std::filesystem::create_directories(root / "audio");
    std::filesystem::create_directories(root / "sounds");
    // The mixer keeps its relative path, so references such as audio/GameMixer.asset.json#SFX
    // resolve in the private folder as they do in the shipped one.
    std::filesystem::copy_file(shipped / "audio/GameMixer.asset.json", root / "audio/GameMixer.asset.json");
    for (const char* s : {"pickup_blip_1.wav", "pickup_blip_2.wav", "hit_thud_1.wav"})
      std::filesystem::copy_file(shipped / "sounds" / s, root / "sounds" / s);
    own = std::make_unique<AssetDatabase>(root);
    // The current database is a raw pointer to an object this fixture owns, so it has to be
    // replaced or cleared before that object is released.
    AssetDatabase::SetCurrent(own.get());
  }
  void TearDown() override {
    // Order matters: the current pointer is cleared first, then the base fixture tears the engine
    // down, and only then is the database released, so it outlives whatever the runtime still
    // holds from it.
    AssetDatabase::SetCurrent(nullptr);
    GameAudioFixture::TearDown();
    own.reset();
  }
  // Takes a path relative to root, creates its folders and replaces an earlier file of that name.
  // The stream is a temporary, so the file is flushed and closed when the statement ends and can
  // be loaded straight away.
  void Write(const std::string& path, const std::string& text) {
    std::filesystem::create_directories((root / path).parent_path());
    std::ofstream(root / path) << text;
  }
  // Empty until UseOwnData runs, so Write must not be called before it.
  std::filesystem::path root;
  // Stays null in the tests that work on the shipped data.
  std::unique_ptr<AssetDatabase> own;
};

TEST_F(AudioDataFilesTest, SetsAreWrittenInlineOrNamedByTheirFile) {
  UseOwnData();
  Write("audio/blips.asset.json", R"({"type": "ConfiguredAudioClips", "clipDescription": "Blips",
      "clips": ["sounds/pickup_blip_1.wav", "sounds/pickup_blip_2.wav"], "playRandom": true, "volume": 0.5,
      "worldPlayType": "Play2D", "m_audioMixerGroup": "audio/GameMixer.asset.json#SFX"})");
  // The same kind of field is given both ways here: hitMark as an object of its fields,
  // tutorialWeaponPickUp as the path of a file.
  Write("holder.template.json", R"({"components": [{"type": "AudioHolder",
      "hitMark": {"clipDescription": "Thud", "clips": ["sounds/hit_thud_1.wav"], "pitchVariance": 0.1},
      "tutorialWeaponPickUp": "audio/blips.asset.json"}]})");
  auto tpl = own->Load<ObjectTemplate>("holder.template.json");
  ASSERT_TRUE(tpl) << own->ErrorFor("holder.template.json");
  auto* holder = Instantiate(tpl)->GetComponent<AudioHolder>();
  // Inline: the fields given, the rest as a new set has them.
  EXPECT_EQ(holder->hitMark.clipDescription, "Thud");
  ASSERT_EQ(holder->hitMark.clips.size(), 1u);
  EXPECT_FLOAT_EQ(holder->hitMark.pitchVariance, 0.1f);
  // Neither volume nor worldPlayType is in the JSON for hitMark, so these two checks pin the
  // defaults of a new set.
  EXPECT_FLOAT_EQ(holder->hitMark.volume, 1);
  EXPECT_EQ(holder->hitMark.worldPlayType, ConfiguredAudioClips::EAudioPlayType::Play3D);
  // This field is missing from the JSON altogether and still has to be a usable, empty set.
  EXPECT_TRUE(holder->reloadWeapon.clips.empty());
  // From a file: a copy of its set, sharing its clips and group.
  auto file = own->Load<ConfiguredAudioClips>("audio/blips.asset.json");
  ASSERT_TRUE(file);
  const ConfiguredAudioClips& pick = holder->tutorialWeaponPickUp;
  EXPECT_NE(&pick, file.get());
  // The clips are shared pointers, so equality means the very same clip objects and not merely
  // equal sounds.
  EXPECT_EQ(pick.clips, file->clips);
  EXPECT_TRUE(pick.playRandom);
  EXPECT_FLOAT_EQ(pick.volume, 0.5f);
  ASSERT_TRUE(pick.m_audioMixerGroup);
  EXPECT_EQ(pick.m_audioMixerGroup->name(), "SFX");
  // Playing at (1, 0, 0) would show up in the file's clipWorldPosition if the holder shared that
  // set instead of owning a copy.
  holder->tutorialWeaponPickUp.Play(Vector3(1, 0, 0));
  EXPECT_EQ(file->clipWorldPosition, Vector3(0, 0, 0));  // the file's set is never touched
}

TEST_F(AudioDataFilesTest, MusicConfigurationAndLevelMusicDataLoad) {
  UseOwnData();
  Write("audio/music.asset.json", R"({"type": "ConfiguredAudioClipsAdvanced", "clipDescription": "Shared",
      "clips": ["sounds/pickup_blip_1.wav"], "fadeSpeed": 2, "musicPhilter": "ForIdle"})");
  // Covers both forms inside one configuration: DefaultMusic lists a music file by path, while the
  // Level entry carries its music set inline.
  Write("audio/config.asset.json", R"({"type": "MusicConfigurations", "m_pathToFile": "x", "snapsShot": "Calm",
      "DefaultMusic": {"musicDescription": "Default", "musicAudioClips": ["audio/music.asset.json"]},
      "musicByScene": [{"musicDescription": "Level", "musicSceneName": "Level", "isDisabled": true,
        "musicAudioClips": [{"clipDescription": "Inline", "clips": ["sounds/hit_thud_1.wav"],
                             "musicPhilter": "ForDynamicAction", "fadeOutClip": false, "loop": true}]}],
      "musicGroup": "audio/GameMixer.asset.json#Music", "sfxGroup": "audio/GameMixer.asset.json#SFX"})");
  Write("data.template.json", R"({"components": [{"type": "AudioData", "audioMixer": "audio/GameMixer.asset.json",
      "levelMusicDatas": [{"locationName": "Forest", "musicLocation": "GameLevel",
                           "audioClips": [{"clipDescription": "Birds"}]}]}]})");
  auto config = own->Load<MusicConfigurations>("audio/config.asset.json");
  ASSERT_TRUE(config) << own->ErrorFor("audio/config.asset.json");
  ASSERT_EQ(config->DefaultMusic.musicAudioClips.size(), 1u);
  auto shared = config->DefaultMusic.musicAudioClips[0];
  EXPECT_EQ(shared->clipDescription, "Shared");
  EXPECT_FLOAT_EQ(shared->fadeSpeed, 2);
  EXPECT_EQ(shared->musicPhilter, ConfiguredAudioClipsAdvanced::EMusicPhilter::ForIdle);
  ASSERT_EQ(config->musicByScene.size(), 1u);
  const ConfiguredMusic& level = config->musicByScene[0];
  EXPECT_TRUE(level.isDisabled);
  ASSERT_EQ(level.musicAudioClips.size(), 1u);
  EXPECT_FALSE(level.musicAudioClips[0]->fadeOutClip);
  // fadeInClip is not in the JSON and keeps its default of true, although its neighbour
  // fadeOutClip was switched off.
  EXPECT_TRUE(level.musicAudioClips[0]->fadeInClip);
  EXPECT_TRUE(level.musicAudioClips[0]->loop);
  EXPECT_EQ(config->musicGroup->name(), "Music");
  EXPECT_EQ(config->snapsShot, "Calm");

  auto tpl = own->Load<ObjectTemplate>("data.template.json");
  ASSERT_TRUE(tpl) << own->ErrorFor("data.template.json");
  auto* data = Instantiate(tpl)->GetComponent<AudioData>();
  ASSERT_EQ(data->levelMusicDatas.size(), 1u);
  EXPECT_EQ(data->levelMusicDatas[0].locationName, "Forest");
  EXPECT_EQ(data->levelMusicDatas[0].musicLocation, LevelMusicData::EMusicLocation::GameLevel);
  ASSERT_EQ(data->levelMusicDatas[0].audioClips.size(), 1u);
  EXPECT_EQ(data->levelMusicDatas[0].audioClips[0].clipDescription, "Birds");
}

// One broken file and the message it must produce. The path also picks the kind of file, template
// or asset, and several cases reuse the same path.
struct BadCase {
  const char* what;
  const char* path;
  const char* text;
  // A fragment that must occur somewhere in the error, so a case can pin the full location or just
  // the part that matters to it.
  const char* expect;
};

TEST_F(AudioDataFilesTest, BadDataIsRefusedWithThePlaceAndTheReason) {
  UseOwnData();
  // A valid music file has to exist, or the case that names it for a sound set would fail as a
  // missing file and not as one of the wrong type.
  Write("audio/music.asset.json", R"({"type": "ConfiguredAudioClipsAdvanced", "clips": []})");
  const BadCase cases[] = {
      {"unknown set field", "bad.template.json",
       R"({"components": [{"type": "AudioHolder", "hitMark": {"clipz": []}}]})",
       "bad.template.json: /components/0/hitMark/clipz: \"ConfiguredAudioClips\" has no field \"clipz\""},
      {"music file for a sound set", "bad.template.json",
       R"({"components": [{"type": "AudioHolder", "hitMark": "audio/music.asset.json"}]})",
       "/components/0/hitMark: 'audio/music.asset.json' is a ConfiguredAudioClipsAdvanced, expected a "
       "ConfiguredAudioClips file"},
      {"a number for a set", "bad.template.json", R"({"components": [{"type": "AudioHolder", "hitMark": 5}]})",
       "expected a ConfiguredAudioClips: an object of its fields or the path of its file"},
      {"unknown play type", "bad.template.json",
       R"({"components": [{"type": "AudioHolder", "hitMark": {"worldPlayType": "Play4D"}}]})", "Play2D, Play3D"},
      {"missing clip", "bad.template.json",
       R"({"components": [{"type": "AudioHolder", "hitMark": {"clips": ["sounds/nope.wav"]}}]})",
       "/components/0/hitMark/clips/0"},
      {"unknown LevelMusicData field", "bad.template.json",
       R"({"components": [{"type": "AudioData", "levelMusicDatas": [{"location": "x"}]}]})",
       "/components/0/levelMusicDatas/0/location: \"LevelMusicData\" has no field \"location\""},
      {"unknown ConfiguredMusic field", "bad.asset.json",
       R"({"type": "MusicConfigurations", "musicByScene": [{"scene": "Level"}]})",
       "bad.asset.json: /musicByScene/0/scene: \"ConfiguredMusic\" has no field \"scene\""},
      {"unknown music set field", "bad.asset.json",
       R"({"type": "MusicConfigurations", "DefaultMusic": {"musicAudioClips": [{"fadeSpeeed": 3}]}})",
       "/DefaultMusic/musicAudioClips/0/fadeSpeeed: \"ConfiguredAudioClipsAdvanced\" has no field \"fadeSpeeed\""},
      {"mixer group that is not there", "bad.asset.json",
       R"({"type": "MusicConfigurations", "sfxGroup": "audio/GameMixer.asset.json#Voices"})", "has no group \"Voices\""},
      {"unknown manager field", "bad.template.json",
       R"({"components": [{"type": "AudioManager", "waitBeforePlay": 1}]})", "has no field \"waitBeforePlay\""},
  };
  for (const BadCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A new database for each case keeps results and errors cached for a reused path from leaking
    // into the next one.
    auto fresh = std::make_unique<AssetDatabase>(root);
    AssetDatabase::SetCurrent(fresh.get());
    Write(c.path, c.text);
    EXPECT_EQ(fresh->Load(c.path), nullptr);
    const std::string error = fresh->ErrorFor(c.path);
    EXPECT_NE(error.find(c.expect), std::string::npos) << error;
    // Must come before the end of the loop body, where fresh is destroyed and the current pointer
    // would be left dangling.
    AssetDatabase::SetCurrent(own.get());
    std::filesystem::remove(root / c.path);
  }
}

TEST_F(AudioDataFilesTest, EveryShippedAudioFileLoads) {
  std::vector<std::string> ours;
  // CheckAll covers the whole data folder. Searching backwards from position 0 is a starts-with
  // test, so only errors whose text begins with audio/ or sounds/ count here.
  for (const std::string& e : db_->CheckAll())
    if (e.rfind("audio/", 0) == 0 || e.rfind("sounds/", 0) == 0) ours.push_back(e);
  // The message after the check is evaluated only on failure, so front() is not called on an empty
  // list.
  EXPECT_TRUE(ours.empty()) << ours.front();
  // These two lie outside the prefixes filtered above, so they are loaded explicitly.
  for (const char* path : {"resources/CoreRig.template.json", "scenes/Game.scene.json"})
    EXPECT_NE(db_->Load(path), nullptr) << db_->ErrorFor(path);

  auto config = db_->Load<MusicConfigurations>("audio/GameMusicConfigurations.asset.json");
  ASSERT_TRUE(config);
  ASSERT_EQ(config->musicByScene.size(), 1u);
  EXPECT_EQ(config->musicByScene[0].musicSceneName, "Game");
  ASSERT_EQ(config->musicByScene[0].musicAudioClips.size(), 1u);
  auto music = config->musicByScene[0].musicAudioClips[0];
  EXPECT_EQ(music->clips.size(), 3u);
  // A lower bound of 20 seconds tells full music tracks from short effects.
  for (auto& clip : music->clips) EXPECT_GT(clip->length(), 20.0f);
  // One play call per request (a random first track), heard wherever the camera is.
  EXPECT_TRUE(music->playRandom);
  EXPECT_EQ(music->worldPlayType, ConfiguredAudioClips::EAudioPlayType::Play2D);
  EXPECT_EQ(config->musicGroup->name(), "Music");
  EXPECT_EQ(config->sfxGroup->name(), "SFX");
  ASSERT_TRUE(config->audioSource);
  for (const char* set : {"Destruction", "Hits", "PickUps", "Finish"}) {
    auto s = db_->Load<ConfiguredAudioClips>(std::string("audio/sets/") + set + ".asset.json");
    ASSERT_TRUE(s) << set;
    EXPECT_FALSE(s->clips.empty()) << set;
  }
}

TEST_F(AudioDataFilesTest, TheShippedGameMakesItsMusicAndKeepsItAcrossReloads) {
  StartGame();
  // Leaves time for the game to start up and the music to begin before anything is checked.
  StepSeconds(7);
  AudioManager* manager = AudioManager::instance.Get();
  ASSERT_NE(manager, nullptr);
  EXPECT_EQ(manager->gameObject()->name(), "AudioManager");
  EXPECT_EQ(manager->transform()->parent()->gameObject()->name(), "CoreRig");
  ASSERT_TRUE(MusicConfigurations::m_musicConfigurations);
  EXPECT_EQ(MusicConfigurations::m_musicConfigurations->assetPath(), "audio/GameMusicConfigurations.asset.json");
  AudioSource* music = manager->m_audioSource.Get();
  ASSERT_TRUE(music->isPlaying());
  ASSERT_TRUE(music->outputAudioMixerGroup);
  EXPECT_EQ(music->outputAudioMixerGroup->name(), "Music");
  ASSERT_TRUE(AudioData::Get);
  // The meter keeps the highest sample since SetUp, so this proves that sound reached the device,
  // beyond the source merely reporting that it plays.
  EXPECT_GT(meter.Peak(), 0.05f);

  // A level reload: the music goes on where it was, in the same routine.
  const auto clip = music->clip();
  // Taken before the reload: a restarted track would begin again near 0 and fail the later
  // comparison, while a continuing one has moved past this position.
  const float position = music->time();
  // Comparing handles catches a routine that was stopped and replaced by a new one playing the
  // same clip.
  RoutineHandle routine = manager->m_currentGlobalMusicRoutine;
  SceneController::ReloadScene();
  StepFrames(6);
  EXPECT_TRUE(routine == manager->m_currentGlobalMusicRoutine);
  EXPECT_TRUE(routine.IsRunning());
  EXPECT_TRUE(music->isPlaying());
  EXPECT_EQ(music->clip(), clip);
  EXPECT_GT(music->time(), position);
  EXPECT_EQ(AudioManager::lastPlayedMusic, nullptr);  // forgotten on the load
  EXPECT_EQ(errorCount(), 0);
}

TEST_F(AudioDataFilesTest, WithMusicSwitchedOffTheShippedGameMutesTheMusicGroupOnly) {
  // Stored before the game starts, so the switch is already off when the game first looks at it.
  store().SetInt("Music", 0);
  StartGame();
  StepSeconds(7);
  ASSERT_TRUE(AudioManager::instance);
  EXPECT_TRUE(AudioManager::instance->m_audioSource->isPlaying());  // it plays, nobody hears it
  // The starting values differ from the expected -80 and 0, so a read that leaves its output
  // untouched cannot pass.
  float musicDb = 0, sfxDb = -1;
  ASSERT_TRUE(Mixer()->GetFloat("Music", musicDb));
  ASSERT_TRUE(Mixer()->GetFloat("SFX", sfxDb));
  EXPECT_FLOAT_EQ(musicDb, -80);
  EXPECT_FLOAT_EQ(sfxDb, 0);
  EXPECT_FLOAT_EQ(AudioListener::volume(), 1);  // the effects stay heard
  // As a plain gain, -80 dB is a factor of 0.0001, which takes a peak of 0.05 down to 0.000005,
  // below this limit. Because the meter holds its maximum, even one loud block during startup
  // would fail the check.
  EXPECT_LT(meter.Peak(), 1e-5f);                // nothing has been smashed before the tap
}

}  // namespace
}  // namespace gameaudio
