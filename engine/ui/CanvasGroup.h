// Opacity and input switches for a whole subtree of a canvas. Alpha multiplies into every graphic
// below (and into nested groups); interactable false makes buttons and sliders below ignore
// input; blocksRaycasts false lets pointers pass through everything below to what lies behind.
// A group set to ignore its parents starts the chain afresh.
#pragma once

#include "engine/core/Component.h"

namespace engine {

class SceneObject;

class CanvasGroup : public Component {
 public:
  float alpha = 1;
  bool interactable = true;
  bool blocksRaycasts = true;
  bool ignoreParentGroups = false;

  // Combined over the object and its parents (up to a group that ignores its parents).
  static float EffectiveAlpha(const SceneObject& object);
  static bool AllowsInteraction(const SceneObject& object);
  static bool AllowsRaycasts(const SceneObject& object);
};

}  // namespace engine
