/*
 * Registers a callback with the 2D queue and, when called, walks the root canvases, lets their
 * graphics fill a new list per canvas and submits it with the canvas's sorting order. The callback
 * captures this, so the destructor has to remove it.
 */
#include "engine/ui/UIRenderer.h"

#include "engine/core/SceneObject.h"
#include "engine/render/Renderer2DQueue.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UIDrawContext.h"

namespace engine {

UIRenderer::UIRenderer(Runtime& runtime) : queue_(runtime.Module<Renderer2DQueue>()) {
  source_ = queue_.AddSource([this](Renderer2DQueue& q) { Build(q); });
}

UIRenderer::~UIRenderer() { queue_.RemoveSource(source_); }

void UIRenderer::BuildCanvas(Canvas& canvas, DrawList2D& out) {
  float k = canvas.scaleFactor();
  UIDrawContext ctx(out, k);
  Matrix4 toPixels = glm::scale(Matrix4(1.0f), Vector3(k, k, 1));
  for (const Canvas::Node& n : canvas.CollectNodes()) {
    if (n.alpha <= 0) continue;
    for (Graphic* g : n.object->GetComponents<Graphic>()) {
      if (!g->enabled()) continue;
      // Set again for each graphic; the product applies toCanvas first, then the scale to pixels.
      ctx.SetFrame(toPixels * n.frame.toCanvas, n.alpha);
      g->Guard("Populate", [&] { g->Populate(ctx, n.frame.rect); });
    }
  }
}

void UIRenderer::Build(Renderer2DQueue& queue) {
  for (Canvas* c : Canvas::RootCanvases()) {
    if (!c->drawn) continue;
    DrawList2D list;
    BuildCanvas(*c, list);
    queue.Submit(std::move(list), c->sortingOrder);
  }
}

}  // namespace engine
