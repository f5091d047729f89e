// Implemented by a behaviour that takes pointer input: called by the event system when a press
// ends over the element it began on. The element is the nearest object, from the one under the
// pointer upwards, with an enabled component implementing this.
#pragma once

#include "engine/ui/PointerEventData.h"

namespace engine {

class IPointerClickHandler {
 public:
  virtual ~IPointerClickHandler() = default;
  virtual void OnPointerClick(const PointerEventData& eventData) = 0;
};

}  // namespace engine
