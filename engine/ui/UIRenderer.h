// Turns the canvases of a runtime into draw lists for the renderer: a source of the
// Renderer2DQueue, so when the renderer collects the frame's overlay it builds one DrawList2D per
// root canvas (with the canvas's sort order), in window pixels, from the state at that moment.
// Inactive objects, disabled graphics and fully transparent groups add nothing.
#pragma once

#include "engine/core/Runtime.h"
#include "engine/render/DrawList2D.h"

namespace engine {

class Canvas;
class Renderer2DQueue;

class UIRenderer : public RuntimeModule {
 public:
  explicit UIRenderer(Runtime& runtime);
  ~UIRenderer() override;

  static void BuildCanvas(Canvas& canvas, DrawList2D& out);
  // Every root canvas, in drawing order, submitted to the queue.
  void Build(Renderer2DQueue& queue);

 private:
  Renderer2DQueue& queue_;
  int source_ = 0;
};

}  // namespace engine
