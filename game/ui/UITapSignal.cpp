/*
 * Raises OnUITap once per call and keeps no state.
 */
#include "game/ui/UITapSignal.h"

#include "engine/data/TypeRegistry.h"
#include "game/core/EventsController.h"

void UITapSignal::Tap() { HUB_RAISE(OnUITap); }

SERPENT_REGISTER(UITapSignal) { type.Method("Tap", &UITapSignal::Tap); }
