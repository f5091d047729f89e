/*
 * Counts a frame's work without drawing it. BeginFrame resets the statistics, so it has to come
 * before the views, overlays and blits that add to them.
 */
#include "engine/render/NullBackend.h"

#include <algorithm>

#include "engine/render/Mesh.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Texture2D.h"

namespace engine {

void NullBackend::SetOutputSize(int width, int height) {
  // Kept at 1 or more, so the output has no empty side.
  width_ = std::max(1, width);
  height_ = std::max(1, height);
}

void NullBackend::BeginFrame(int sceneWidth, int sceneHeight) {
  stats_ = {};
  stats_.sceneWidth = sceneWidth;
  stats_.sceneHeight = sceneHeight;
  stats_.outputWidth = width_;
  stats_.outputHeight = height_;
}

void NullBackend::RenderView(const ViewData& view) {
  ++stats_.views;
  // Casters count on top of the view's items: a 12-triangle mesh in both lists adds 2 draw calls
  // and 24 triangles.
  if (view.shadowsOn && view.shadowCasters)
    for (const DrawItem& d : *view.shadowCasters) {
      ++stats_.drawCalls;
      ++stats_.shadowDrawCalls;
      stats_.triangles += d.mesh->triangleCount();
    }
  if (view.items)
    for (const DrawItem& d : *view.items) {
      ++stats_.drawCalls;
      stats_.triangles += d.mesh->triangleCount();
    }
}

void NullBackend::DrawOverlay(const std::vector<const DrawList2D*>& lists) {
  for (const DrawList2D* l : lists)
    for (const DrawBatch2D& b : l->batches)
      if (b.indexCount > 0) {
        // Empty batches are not counted; 30 indices make one call and 10 triangles.
        ++stats_.drawCalls;
        ++stats_.overlayDrawCalls;
        stats_.triangles += static_cast<int>(b.indexCount / 3);
      }
}

void NullBackend::Blit(const Texture*, RenderTexture*, const Material*) { ++stats_.drawCalls; }

bool NullBackend::ReadPixels(RenderTexture* source, Texture2D& into) {
  // A null source stands for the output itself.
  int w = source ? source->width() : width_, h = source ? source->height() : height_;
  into.Resize(w, h);  // cleared to transparent black
  return true;
}

}  // namespace engine
