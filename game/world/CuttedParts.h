// The parts a cut left behind: one reference to the component that would slice them, kept for
// the slicing hook (see CharacterSlice).
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

struct CuttedParts {
  engine::Ref<engine::Component> knifeSliceable;
};
