// An interface image that shows the preview picture of a template, two frames after it starts
// (by then the controller has baked its list).
#pragma once

#include <memory>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

namespace engine {
class Image;
class ObjectTemplate;
}  // namespace engine

class PreviewImage : public engine::Behaviour {
 public:
  std::shared_ptr<engine::ObjectTemplate> displayObject;
  engine::Ref<engine::Image> image;

  engine::Routine IECreatePreview();

 protected:
  void Start() override;
};
