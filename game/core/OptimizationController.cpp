/*
 * Writes the render scale into the active pipeline settings, once at start and again on each
 * slider change.
 */
#include "game/core/OptimizationController.h"

#include "engine/data/TypeRegistry.h"
#include "engine/render/RenderPipelineSettings.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

void OptimizationController::Start() {
  urpAsset = engine::RenderPipelineSettings::active();
  if (urpAsset) urpAsset->renderScale = 0.85f;
}

void OptimizationController::ChangeSlider(float val) {
  // Before Start, or with no active settings, the change is dropped. The value is not clamped
  // here.
  if (urpAsset) urpAsset->renderScale = val;
}

SERPENT_REGISTER(OptimizationController) {
  type.Field("scaleSlider", &OptimizationController::scaleSlider);
  type.Field("scaleText", &OptimizationController::scaleText);
  type.Method("ChangeSlider", &OptimizationController::ChangeSlider);
}
