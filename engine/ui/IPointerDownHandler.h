// Implemented by a behaviour that takes pointer input: called by the event system when a press
// begins on the element. The element is the nearest object, from the one under the pointer
// upwards, with an enabled component implementing this.
#pragma once

#include "engine/ui/PointerEventData.h"

namespace engine {

class IPointerDownHandler {
 public:
  virtual ~IPointerDownHandler() = default;
  virtual void OnPointerDown(const PointerEventData& eventData) = 0;
};

}  // namespace engine
