// "Watch replay" on the win and lose screens, and the overlay shown while a replay plays. The
// game only asks: whoever keeps the replays (the app) answers through onWatch and reads the
// overlay's back button. While watching, the game's own canvas is laid out and takes the
// recorded input as ever but is not drawn, so the replay plays the real controls unseen.
#pragma once

#include <functional>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace engine {
class SceneObject;
class RectTransform;
}  // namespace engine

class UIWatchReplay : public engine::Behaviour {
 public:
  engine::Ref<engine::SceneObject> overlay;      // "REPLAY" and the back button
  engine::Ref<engine::RectTransform> backButton;
  static engine::Ref<UIWatchReplay> get;
  // Set by the app: runs when the player asks to watch the level's replay.
  static std::function<void()> onWatch;

  // Bound to the result screens' watch-replay buttons.
  void WatchReplay();
  // Shows the overlay and hides the game's canvas (or the other way round).
  void ShowWatching(bool watching);
  // True when a window point (pixels, origin bottom left) lies on the back button.
  bool OnBackButton(float x, float y) const;

 protected:
  void Awake() override;
};
