/*
 * Works out which buttons can be pressed at this moment and what each is for, judging by the text
 * of its click bindings. Every query walks the live buttons afresh and keeps nothing, so a result
 * holds only for the screen as it was then.
 */
#include "app/ScreenButtons.h"

#include "engine/core/Runtime.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"

namespace {

// Shown and taking input: every group above it opaque enough, interactable and blocking.
bool Reachable(engine::SceneObject* obj) {
  // Each group is tested alone and alphas are not multiplied: two nested groups at 0.9 pass,
  // though together they come to 0.81.
  for (engine::Transform* t = &obj->transform(); t; t = t->parent()) {
    if (auto* g = t->gameObject()->GetComponent<engine::CanvasGroup>()) {
      if (g->alpha < 0.9f || !g->interactable || !g->blocksRaycasts) return false;
      // This group's own values were tested above; only the groups over it are skipped.
      if (g->ignoreParentGroups) break;
    }
  }
  return true;
}

}  // namespace

std::vector<ScreenButtons::Control> ScreenButtons::Visible() {
  std::vector<Control> out;
  if (!engine::Runtime::Current()) return out;
  // A copy: a button made or destroyed meanwhile does not disturb the walk.
  const std::vector<engine::Button*> all = engine::Button::Instances();
  for (engine::Button* b : all) {
    engine::SceneObject* obj = b->gameObject();
    if (!obj || obj->IsDestroyRequested() || b->IsDestroyRequested()) continue;
    if (!b->isActiveAndEnabled() || !b->interactable || !Reachable(obj)) continue;
    auto* rt = b->GetComponent<engine::RectTransform>();
    if (!rt) continue;
    std::optional<Action> action;
    for (const auto& binding : b->onClickBindings.bindings()) {
      const std::string& d = binding.description;
      // When several bindings match, the last one decides, since it overwrites the action.
      if (d.find("CoreController.StartGame") != std::string::npos) action = Action::StartGame;
      else if (d.find("CoreController.LoadNextLevel") != std::string::npos) action = Action::NextLevel;
      else if (d.find("CoreController.RestartGame") != std::string::npos) action = Action::Restart;
      else if (d.find("UIPauseMenu.Resume") != std::string::npos) action = Action::Resume;
      else if (d.find("UIPauseMenu.CloseSettings") != std::string::npos) action = Action::CloseSettings;
    }
    if (!action) continue;
    engine::Vector2 c[4];
    // Corners 0 and 2 lie opposite, so their mean is the centre: (0,0) and (100,40) give (50,20).
    rt->GetScreenCorners(c);
    out.push_back({*action, (c[0] + c[2]) * 0.5f, b});
  }
  return out;
}

std::optional<ScreenButtons::Control> ScreenButtons::Find(Action action) {
  for (const Control& c : Visible())
    if (c.action == action) return c;
  return std::nullopt;
}

std::optional<ScreenButtons::Control> ScreenButtons::Main() {
  std::vector<Control> up = Visible();
  // Action order outranks button order: with Resume and Restart both up, Resume is returned.
  for (Action a : {Action::CloseSettings, Action::Resume, Action::NextLevel, Action::Restart, Action::StartGame})
    for (const Control& c : up)
      if (c.action == a) return c;
  return std::nullopt;
}
