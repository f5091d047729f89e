/*
 * Links the result screens' replay button to the onWatch callback and swaps the game's canvas for
 * the replay overlay. Awake publishes the instance and hides the overlay, so nothing shows until
 * ShowWatching(true).
 */
#include "game/ui/UIWatchReplay.h"

#include "engine/core/Log.h"
#include "engine/data/TypeRegistry.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "game/ui/UIController.h"

engine::Ref<UIWatchReplay> UIWatchReplay::get;
std::function<void()> UIWatchReplay::onWatch;

void UIWatchReplay::Awake() {
  get = this;
  if (overlay) overlay->SetActive(false);
}

void UIWatchReplay::WatchReplay() {
  engine::Log::Info("Watch replay");
  if (onWatch) onWatch();
  else engine::Log::Warning("Watch replay: no replay of this level is kept");
}

void UIWatchReplay::ShowWatching(bool watching) {
  if (overlay) overlay->SetActive(watching);
  // Only the canvas's drawn flag changes. Its object stays active, so the controls can still
  // receive the replayed input.
  if (UIController* ui = UIController::get.Get())
    if (auto* canvas = ui->GetComponent<engine::Canvas>()) canvas->drawn = !watching;
}

bool UIWatchReplay::OnBackButton(float x, float y) const {
  // A hidden overlay never claims a point, even one inside the button's rectangle.
  if (!backButton || !overlay || !overlay->activeInHierarchy()) return false;
  engine::Vector2 c[4];
  backButton->GetScreenCorners(c);
  // Corners 0 and 2 are used as a diagonal. Taking the minimum and maximum on each axis makes
  // their order irrelevant, and points on the edge count as inside.
  return x >= std::min(c[0].x, c[2].x) && x <= std::max(c[0].x, c[2].x) && y >= std::min(c[0].y, c[2].y) &&
         y <= std::max(c[0].y, c[2].y);
}

SERPENT_REGISTER(UIWatchReplay) {
  type.Field("overlay", &UIWatchReplay::overlay);
  type.Field("backButton", &UIWatchReplay::backButton);
  type.Method("WatchReplay", &UIWatchReplay::WatchReplay);
}
