// The settings screen of the shipped game: each switch reaches the settings store at once and the
// mixer or the render settings with it, the stored choices are what the next start shows and
// uses, and "reset progress" forgets the progress only once it is confirmed.
#include <gtest/gtest.h>

#include "engine/audio/AudioMixer.h"
#include "engine/core/SceneObject.h"
#include "engine/platform/Application.h"
#include "engine/render/RenderPipelineSettings.h"
#include "engine/ui/Text.h"
#include "game/audio/AudioData.h"
#include "game/ui/UIPanel.h"
#include "game/ui/UIPauseMenu.h"
#include "game/ui/UISettingsPanel.h"
#include "tests/support/GameFixture.h"

namespace {

// Drives the settings panel through its own methods in a started game and checks what each call
// leaves in the store, the mixer, the render settings and the label texts. Open starts the game
// and returns the panel, so a test that needs stored values writes them before calling it.
// Application is reached through static calls and outlives the fixture object, so it is reset both
// before and after each test.
class SettingsScreenTest : public testsupport::GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    engine::Application::Reset();
  }
  void TearDown() override {
    GameFixture::TearDown();
    engine::Application::Reset();
  }
  // The game started, the settings opened from the tap-to-play screen.
  UISettingsPanel* Open() {
    StartGame();
    StepFrames(3);
    UIPauseMenu* menu = UIPauseMenu::get.Get();
    // A null return lets the caller's ASSERT_NE end the test before the panel is dereferenced.
    if (!menu || !menu->settingsPanel) return nullptr;
    menu->OpenSettings();
    StepFrame();
    return menu->settingsPanel->GetComponent<UISettingsPanel>();
  }
  float Db(const char* parameter) {
    // Starts at 1, which no test expects (they compare with 0 or -80), so a lookup that writes
    // nothing also fails the caller's comparison.
    float db = 1;
    AudioData* audio = AudioData::Get.Get();
    EXPECT_TRUE(audio && audio->audioMixer && audio->audioMixer->GetFloat(parameter, db)) << parameter;
    return db;
  }
};

TEST_F(SettingsScreenTest, EachSwitchReachesTheStoreAndTheMixerAtOnce) {
  UISettingsPanel* s = Open();
  ASSERT_NE(s, nullptr);
  EXPECT_TRUE(engine::Application::paused()) << "nothing runs on behind the settings";
  EXPECT_EQ(s->musicText->text, "MUSIC: ON");

  s->ToggleMusic();
  // The fallback is the opposite of the expected value, so a key that was never written fails here
  // instead of passing by default.
  EXPECT_EQ(store().GetInt("Music", 1), 0);
  EXPECT_FLOAT_EQ(Db("Music"), -80);
  // Music and effects have separate mixer parameters, and muting one must leave the other at 0 dB.
  EXPECT_FLOAT_EQ(Db("SFX"), 0);
  EXPECT_EQ(s->musicText->text, "MUSIC: OFF");

  s->ToggleSound();
  EXPECT_EQ(store().GetInt("SFX", 1), 0);
  EXPECT_FLOAT_EQ(Db("SFX"), -80);
  s->ToggleSound();
  EXPECT_EQ(store().GetInt("SFX", 0), 1);
  EXPECT_FLOAT_EQ(Db("SFX"), 0);

  s->ToggleVibration();
  EXPECT_EQ(store().GetInt("Vibration", 1), 0);
  EXPECT_EQ(s->vibrationText->text, "VIBRATION: OFF");

  // Nothing is stored yet, so the quality starts at medium. Two steps cover the wrap: the first
  // stores 2, the second goes past the end to 0.
  s->NextQuality();  // medium -> high
  EXPECT_EQ(store().GetInt("Quality", -1), 2);
  EXPECT_FLOAT_EQ(engine::RenderPipelineSettings::active()->renderScale, 1.0f);
  s->NextQuality();  // -> low
  EXPECT_EQ(store().GetInt("Quality", -1), 0);
  EXPECT_FLOAT_EQ(engine::RenderPipelineSettings::active()->renderScale, 0.6f);
  EXPECT_EQ(s->qualityText->text, "QUALITY: LOW");

  s->ToggleFullscreen();
  EXPECT_EQ(store().GetInt("Fullscreen", 0), 1);
  EXPECT_TRUE(engine::Application::fullscreen());

  UIPauseMenu::get->CloseSettings();
  EXPECT_FALSE(engine::Application::paused());
  EXPECT_EQ(errorCount(), 0);
}

TEST_F(SettingsScreenTest, TheNextStartShowsAndUsesWhatWasStored) {
  // These must be in the store before Open starts the game. Each differs from what an empty store
  // gives (on, on, medium), so a start that ignored them would fail.
  store().SetInt("Music", 0);
  store().SetInt("SFX", 0);
  store().SetInt("Quality", 2);
  UISettingsPanel* s = Open();
  ASSERT_NE(s, nullptr);
  EXPECT_FLOAT_EQ(Db("Music"), -80);
  EXPECT_FLOAT_EQ(Db("SFX"), -80);
  EXPECT_FLOAT_EQ(engine::RenderPipelineSettings::active()->renderScale, 1.0f);
  EXPECT_EQ(s->musicText->text, "MUSIC: OFF");
  EXPECT_EQ(s->soundText->text, "EFFECTS: OFF");
  EXPECT_EQ(s->qualityText->text, "QUALITY: HIGH");
}

TEST_F(SettingsScreenTest, ResetProgressForgetsTheProgressOnlyOnceConfirmed) {
  store().SetInt("current_scene_index", 4);
  store().SetFloat("playerMoney", 1250);
  store().SetInt("games_played", 9);
  store().SetInt("Game_completed", 1);
  UISettingsPanel* s = Open();
  ASSERT_NE(s, nullptr);
  s->ToggleMusic();  // a switch, which the reset leaves alone
  s->AskResetProgress();
  EXPECT_TRUE(s->resetConfirm->activeSelf());
  s->CancelResetProgress();
  // Asking and then cancelling must leave the index at 4; the fallback of 0 would show a lost key.
  EXPECT_EQ(store().GetInt("current_scene_index", 0), 4);
  s->AskResetProgress();
  s->ConfirmResetProgress();
  // Checked before another frame is stepped, so the keys must be gone as soon as
  // ConfirmResetProgress returns.
  EXPECT_FALSE(store().HasKey("current_scene_index"));
  EXPECT_FALSE(store().HasKey("playerMoney"));
  EXPECT_FALSE(store().HasKey("Game_completed"));
  EXPECT_EQ(store().GetInt("Music", 1), 0);
  EXPECT_FALSE(engine::Application::paused());
  StepFrames(5);  // the scene reloads at the first level
  EXPECT_EQ(store().GetInt("current_scene_index", -1), -1);
  // The count was seeded with 9, so 1 means it was forgotten and the reloaded level then counted
  // as the first game. That is why this key is checked by value after the reload and not with
  // HasKey above.
  EXPECT_EQ(store().GetInt("games_played", 0), 1);
}

}  // namespace
