/*
 * Finds a graphic's rectangle component on its own object, and registers its colour and raycast
 * flag as named fields.
 */
#include "engine/data/TypeRegistry.h"
#include "engine/ui/Graphic.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/RectTransform.h"

namespace engine {

RectTransform* Graphic::rectTransform() const { return GetComponent<RectTransform>(); }

SERPENT_REGISTER(Graphic) {
  type.Field("color", &Graphic::color);
  type.Field("raycastTarget", &Graphic::raycastTarget);
}

}  // namespace engine
