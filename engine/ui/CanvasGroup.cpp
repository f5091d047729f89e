/*
 * Combines the canvas groups on an object and above it into one opacity, one interaction switch
 * and one raycast switch. The three queries share an upward walk and differ only in what they fold
 * over the groups it visits. Nothing is cached, so each answer reflects the present hierarchy at
 * the price of a climb.
 */
#include "engine/data/TypeRegistry.h"
#include "engine/ui/CanvasGroup.h"

#include "engine/core/SceneObject.h"

namespace engine {

namespace {
// Calls f(group) for each enabled group from the object upwards until one ignores its parents.
template <class F>
void WalkGroups(const SceneObject& obj, F&& f) {
  for (const Transform* t = &obj.transform(); t; t = t->parent()) {
    bool stop = false;
    for (CanvasGroup* g : t->gameObject()->GetComponents<CanvasGroup>()) {
      // A disabled group adds nothing and does not end the walk either, even if it is set to
      // ignore its parents.
      if (!g->enabled()) continue;
      f(*g);
      // The stop is only noted here, so the other groups on the same object still count.
      stop = stop || g->ignoreParentGroups;
    }
    if (stop) return;
  }
}
}  // namespace

float CanvasGroup::EffectiveAlpha(const SceneObject& obj) {
  float a = 1;
  // Without groups the result stays 1; a group of 0.5 inside one of 0.8 gives 0.4.
  WalkGroups(obj, [&](const CanvasGroup& g) { a *= g.alpha; });
  return a;
}

bool CanvasGroup::AllowsInteraction(const SceneObject& obj) {
  bool on = true;
  WalkGroups(obj, [&](const CanvasGroup& g) { on = on && g.interactable; });
  return on;
}

bool CanvasGroup::AllowsRaycasts(const SceneObject& obj) {
  bool on = true;
  WalkGroups(obj, [&](const CanvasGroup& g) { on = on && g.blocksRaycasts; });
  return on;
}

SERPENT_REGISTER(CanvasGroup) {
  type.Field("alpha", &CanvasGroup::alpha);
  type.Field("interactable", &CanvasGroup::interactable);
  type.Field("blocksRaycasts", &CanvasGroup::blocksRaycasts);
  type.Field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups);
}

}  // namespace engine
