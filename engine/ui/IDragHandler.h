// Implemented by a behaviour that takes pointer input: called by the event system when the pointer
// that pressed the element moves. The element is the nearest object, from the one under the
// pointer upwards, with an enabled component implementing this.
#pragma once

#include "engine/ui/PointerEventData.h"

namespace engine {

class IDragHandler {
 public:
  virtual ~IDragHandler() = default;
  virtual void OnDrag(const PointerEventData& eventData) = 0;
};

}  // namespace engine
