// Implemented by a behaviour that takes pointer input: called by the event system when the press
// that began on the element ends, wherever the pointer is. The element is the nearest object, from
// the one under the pointer upwards, with an enabled component implementing this.
#pragma once

#include "engine/ui/PointerEventData.h"

namespace engine {

class IPointerUpHandler {
 public:
  virtual ~IPointerUpHandler() = default;
  virtual void OnPointerUp(const PointerEventData& eventData) = 0;
};

}  // namespace engine
