// The settings screen: music, effects and vibration switches (the audio data's switches and the
// player store's vibration), a quality level, full screen, and "reset progress" behind a
// confirmation. Each change is written to the settings store at once; the screen reads the store
// each time it is shown, so it shows what the next start will use.
//
// Keys beyond the player profile: "Quality" (int, 0 low .. 2 high, absent: 1) and "Fullscreen"
// (int, 1 on, absent: 0).
#pragma once

#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace engine {
class SceneObject;
class Text;
}  // namespace engine

class UISettingsPanel : public engine::Behaviour {
 public:
  engine::Ref<engine::Text> musicText;
  engine::Ref<engine::Text> soundText;
  engine::Ref<engine::Text> vibrationText;
  engine::Ref<engine::Text> qualityText;
  engine::Ref<engine::Text> fullscreenText;
  engine::Ref<engine::SceneObject> resetConfirm;  // "are you sure" box, hidden until asked

  static constexpr int kQualityLevels = 3;
  static int quality();                // 0 low, 1 medium, 2 high
  static void SetQuality(int level);   // stores and applies it
  static bool fullscreen();
  static void SetFullscreen(bool on);  // stores it and asks the window
  static std::string QualityName(int level);
  // Puts the stored quality, full screen and mixer switches into effect (at start).
  static void ApplyStored();
  // Forgets the player's progress (level, coins, counters, scene records); the switches stay.
  static void ResetProgress();

  void Refresh();  // the texts from the store
  void ToggleMusic();
  void ToggleSound();
  void ToggleVibration();
  void NextQuality();
  void ToggleFullscreen();
  void AskResetProgress();
  void ConfirmResetProgress();
  void CancelResetProgress();

 protected:
  void OnEnable() override;
};
