/*
 * Reads and writes the player's settings in the settings store and puts changes into effect. The
 * static functions work without a panel on screen; the button handlers change one setting and then
 * call Refresh, which rebuilds the captions from the current values. Music, effects and vibration
 * go through AudioData when there is one, and otherwise straight to the stored values. Resetting
 * progress takes two steps, a question and a confirmation, and ends in a restart of the game.
 */
#include "game/ui/UISettingsPanel.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/data/TypeRegistry.h"
#include "engine/platform/Application.h"
#include "engine/platform/Haptics.h"
#include "engine/platform/SettingsStore.h"
#include "engine/render/RenderPipelineSettings.h"
#include "engine/ui/Text.h"
#include "game/audio/AudioData.h"
#include "game/core/CoreController.h"
#include "game/core/PlayerData.h"
#include "game/ui/UIPauseMenu.h"

namespace {
// Asks for the current store at each use, so no reference to an earlier one is kept.
engine::SettingsStore& Store() { return engine::SettingsStore::Current(); }
constexpr const char* kQualityKey = "Quality";
constexpr const char* kFullscreenKey = "Fullscreen";

// One row of kLevels. The row's index is the number stored under "Quality" and is also cast to
// engine::RenderQuality, so the rows must keep the order of that enum, and a new row needs
// kQualityLevels raised with it.
struct QualityLevel {
  const char* name;
  float renderScale;
  float shadowDistance;  // metres
};
// Medium is what the game has always drawn (the optimisation controller's 0.85).
constexpr QualityLevel kLevels[UISettingsPanel::kQualityLevels] = {
    {"LOW", 0.6f, 25}, {"MEDIUM", 0.85f, 40}, {"HIGH", 1.0f, 60}};

void SetLabel(const engine::Ref<engine::Text>& t, const std::string& caption, const std::string& value) {
  if (t) t->text = caption + ": " + value;
}
const char* OnOff(bool on) { return on ? "ON" : "OFF"; }

// Indexes kLevels without a check, so the level must already lie in 0 to kQualityLevels - 1;
// SetQuality and ApplyStored both pass a clamped one. Without active render settings nothing is
// applied.
void ApplyQuality(int level) {
  if (engine::RenderPipelineSettings* p = engine::RenderPipelineSettings::active()) {
    p->ApplyQuality(static_cast<engine::RenderQuality>(level));  // multisampling and shadow map
    // Set after the preset, so the table's scale and shadow distance hold whatever the preset
    // chose for them.
    p->renderScale = kLevels[level].renderScale;
    p->shadowDistance = kLevels[level].shadowDistance;
  }
}

// The size test comes first because the sizes are unsigned: for a string shorter than the suffix
// the subtraction would wrap to a huge position.
bool EndsWith(const std::string& s, const std::string& suffix) {
  return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}
}  // namespace

// A stored number out of range is pulled in, so 7 reads as 2 and the result can index kLevels.
int UISettingsPanel::quality() { return std::clamp(Store().GetInt(kQualityKey, 1), 0, kQualityLevels - 1); }

void UISettingsPanel::SetQuality(int level) {
  // Clamped before it is stored, so the store and the renderer get the same level.
  level = std::clamp(level, 0, kQualityLevels - 1);
  Store().SetInt(kQualityKey, level);
  ApplyQuality(level);
}

std::string UISettingsPanel::QualityName(int level) { return kLevels[std::clamp(level, 0, kQualityLevels - 1)].name; }

bool UISettingsPanel::fullscreen() { return Store().GetInt(kFullscreenKey, 0) > 0; }

void UISettingsPanel::SetFullscreen(bool on) {
  Store().SetInt(kFullscreenKey, on ? 1 : 0);
  engine::Application::SetFullscreen(on);
}

void UISettingsPanel::ApplyStored() {
  // Without a stored choice the render settings stay as the scene set them.
  if (Store().HasKey(kQualityKey)) ApplyQuality(quality());
  if (AudioData* audio = AudioData::Get.Get()) {
    audio->SetMusicMixerGroup();
    audio->SetSFXMixerGroup();
  }
}

// Picks the keys to delete by name: six fixed ones, plus those ending in "_completed" or
// "_maxScore", so a key such as "abc_maxScore" goes whatever stands before the suffix. Other keys
// stay, among them "Music", "SFX", "Quality" and "Fullscreen". A new progress key must be added to
// this test or it will survive a reset.
void UISettingsPanel::ResetProgress() {
  engine::SettingsStore& store = Store();
  {
    // Covers the whole loop and ends with the inner block, before the log line is written.
    engine::SettingsStore::Transaction all(store);
    for (const auto& e : store.Keys()) {
      const std::string& k = e.key;
      if (k == "current_scene_index" || k == "games_played" || k == "playerMoney" || k == "finishMultiply" ||
          k == "throwForce" || k == "player_games_complete" || EndsWith(k, "_completed") || EndsWith(k, "_maxScore"))
        store.DeleteKey(k);
    }
  }
  engine::Log::Warning("Settings: the player's progress was reset");
}

void UISettingsPanel::OnEnable() { Refresh(); }

// Without AudioData the music and effects switches are read from their keys, where an absent key
// counts as on. It also hides the confirmation box, so showing the panel or changing any setting
// drops a reset question still open.
void UISettingsPanel::Refresh() {
  AudioData* audio = AudioData::Get.Get();
  SetLabel(musicText, "MUSIC", OnOff(audio ? audio->music() : Store().GetInt("Music", 1) > 0));
  SetLabel(soundText, "EFFECTS", OnOff(audio ? audio->sound() : Store().GetInt("SFX", 1) > 0));
  SetLabel(vibrationText, "VIBRATION", OnOff(PlayerData::vibration()));
  SetLabel(qualityText, "QUALITY", QualityName(quality()));
  SetLabel(fullscreenText, "FULL SCREEN", OnOff(fullscreen()));
  if (resetConfirm) resetConfirm->SetActive(false);
}

// Without AudioData the key itself is flipped: 1 or an absent key becomes 0, and 0 becomes 1.
void UISettingsPanel::ToggleMusic() {
  if (AudioData* audio = AudioData::Get.Get()) audio->setMusic(!audio->music());
  else Store().SetInt("Music", Store().GetInt("Music", 1) > 0 ? 0 : 1);
  Refresh();
}

void UISettingsPanel::ToggleSound() {
  if (AudioData* audio = AudioData::Get.Get()) audio->setSound(!audio->sound());
  else Store().SetInt("SFX", Store().GetInt("SFX", 1) > 0 ? 0 : 1);
  Refresh();
}

// The switch is read again after the change, so the pulse follows the new value and switching off
// gives none.
void UISettingsPanel::ToggleVibration() {
  if (AudioData* audio = AudioData::Get.Get()) audio->VibrationEnableDisable();
  else PlayerData::setVibration(!PlayerData::vibration());
  // Switched on, a short pulse says so where there is a motor.
  if (PlayerData::vibration()) engine::Haptics::Current().Vibrate(0.15f);
  Refresh();
}

void UISettingsPanel::NextQuality() {
  // Steps up and wraps round: from 2, (2 + 1) % 3 gives 0, so high is followed by low.
  SetQuality((quality() + 1) % kQualityLevels);
  Refresh();
}

void UISettingsPanel::ToggleFullscreen() {
  SetFullscreen(!fullscreen());
  Refresh();
}

// Only opens the box; no key is deleted before ConfirmResetProgress.
void UISettingsPanel::AskResetProgress() {
  if (resetConfirm) resetConfirm->SetActive(true);
}

void UISettingsPanel::CancelResetProgress() {
  if (resetConfirm) resetConfirm->SetActive(false);
}

// The order matters: the keys are gone before the restart, and the pause is lifted before it too,
// since the game gets no time while the pause menu is up.
void UISettingsPanel::ConfirmResetProgress() {
  ResetProgress();
  if (resetConfirm) resetConfirm->SetActive(false);
  // Back to the first level, as on a fresh installation.
  if (UIPauseMenu* menu = UIPauseMenu::get.Get()) menu->Resume();
  if (CoreController::get) CoreController::get->RestartGame();
}

SERPENT_REGISTER(UISettingsPanel) {
  type.Field("musicText", &UISettingsPanel::musicText);
  type.Field("soundText", &UISettingsPanel::soundText);
  type.Field("vibrationText", &UISettingsPanel::vibrationText);
  type.Field("qualityText", &UISettingsPanel::qualityText);
  type.Field("fullscreenText", &UISettingsPanel::fullscreenText);
  type.Field("resetConfirm", &UISettingsPanel::resetConfirm);
  type.Method("Refresh", &UISettingsPanel::Refresh);
  type.Method("ToggleMusic", &UISettingsPanel::ToggleMusic);
  type.Method("ToggleSound", &UISettingsPanel::ToggleSound);
  type.Method("ToggleVibration", &UISettingsPanel::ToggleVibration);
  type.Method("NextQuality", &UISettingsPanel::NextQuality);
  type.Method("ToggleFullscreen", &UISettingsPanel::ToggleFullscreen);
  type.Method("AskResetProgress", &UISettingsPanel::AskResetProgress);
  type.Method("ConfirmResetProgress", &UISettingsPanel::ConfirmResetProgress);
  type.Method("CancelResetProgress", &UISettingsPanel::CancelResetProgress);
}
