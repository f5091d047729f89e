// The game on a copy of its assets in which one music track, one sound effect and one sprite
// are damaged: it still comes up with its rig and its interface, each damaged file costs only
// the element that used it, and each is logged with the file that named it and the reason.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/audio/AudioClip.h"
#include "engine/ui/Image.h"
#include "game/audio/AudioManager.h"
#include "game/audio/ConfiguredAudioClipsAdvanced.h"
#include "game/core/CoreController.h"
#include "tests/support/GameFixture.h"

namespace {

namespace fs = std::filesystem;

class DamagedAssetsTest : public testsupport::GameFixture {
 protected:
  void SetUp() override {
    const char* shipped = std::getenv("SERPENT_ASSETS");
    fs::copy(shipped ? shipped : "assets", copy_.path(), fs::copy_options::recursive);
    // A cut music track, a sound effect that is not audio, a sprite that is not an image.
    const fs::path music = copy_.path() / "sounds/music_meadow.ogg";
    fs::resize_file(music, fs::file_size(music) / 2);
    std::ofstream(copy_.path() / "sounds/pickup_blip_1.wav", std::ios::binary) << "RIFF\x10\0\0\0WAVEjunkjunk";
    std::ofstream(copy_.path() / "ui/sprites/coin.png", std::ios::binary) << "\x89PNG\r\n\x1a\n but then nothing";
    assetsDir_ = copy_.path();
    GameFixture::SetUp();
  }
  bool LoggedError(const std::string& part) const {
    for (const auto& l : logLines)
      if (l.level == engine::LogLevel::Error && l.text.find(part) != std::string::npos) return true;
    return false;
  }
  testsupport::TempDir copy_;
};

TEST_F(DamagedAssetsTest, TheGameComesUpAndGoesWithoutTheDamagedFiles) {
  StartGame();
  StepSeconds(3);

  // The rig, with its audio manager, came up although the music set names a damaged track.
  ASSERT_TRUE(CoreController::get);
  ASSERT_TRUE(AudioManager::instance);
  EXPECT_EQ(AudioManager::instance->transform()->parent()->gameObject()->name(), "CoreRig");
  EXPECT_FALSE(LoggedError("No \"CoreRig\""));
  auto music = db_->Load<ConfiguredAudioClipsAdvanced>("audio/sets/GameMusic.asset.json");
  ASSERT_TRUE(music);
  ASSERT_EQ(music->clips.size(), 3u);
  EXPECT_FALSE(music->clips[0]) << "the damaged track is missing";
  EXPECT_TRUE(music->clips[1] && music->clips[2]) << "the others play";
  EXPECT_TRUE(LoggedError("audio/sets/GameMusic.asset.json: /clips/0: cannot load 'sounds/music_meadow.ogg': "));
  EXPECT_TRUE(LoggedError("Ogg file is truncated"));
  EXPECT_TRUE(LoggedError("audio/sets/PickUps.asset.json: /clips/0: cannot load 'sounds/pickup_blip_1.wav': "));

  // The interface came up; only the images of the damaged sprite go without it.
  engine::SceneObject* canvas = runtime().Find("GameCanvas");
  ASSERT_NE(canvas, nullptr);
  auto imageAt = [&](const std::string& path) {
    engine::Transform* t = canvas->transform().Find(path);
    return t ? t->gameObject()->GetComponent<engine::Image>() : nullptr;
  };
  for (const char* path : {"WinPanel/Tween/Card/CoinsRow/Icon", "TapToPlay/Tween/CoinsPill/CoinIcon",
                           "GamePanel/Tween/CoinsPill/Icon", "ShopPanel/Tween/CoinsPill/CoinIcon"}) {
    SCOPED_TRACE(path);
    ASSERT_NE(imageAt(path), nullptr);
    EXPECT_FALSE(imageAt(path)->sprite);
  }
  ASSERT_NE(imageAt("TapToPlay/Tween/CoinsPill"), nullptr);
  EXPECT_TRUE(imageAt("TapToPlay/Tween/CoinsPill")->sprite) << "its neighbours keep theirs";
  EXPECT_TRUE(LoggedError("ui/GameCanvas.template.json: "));
  EXPECT_TRUE(LoggedError(": cannot load 'ui/sprites/coin.png': ui/sprites/coin.png: /: not an image this game can read"));
  EXPECT_TRUE(LoggedError("going on without it"));

  // Each damaged place (four images of the canvas and one of the shop entry template use the
  // sprite) is reported once, however often its file is built.
  int coinLines = 0;
  for (const auto& l : logLines) coinLines += l.text.find("cannot load 'ui/sprites/coin.png'") != std::string::npos;
  EXPECT_EQ(coinLines, 5);
  EXPECT_FALSE(LoggedError("coin.png: /: ui/sprites/coin.png: /:")) << "the second names the file once too";
}

}  // namespace
