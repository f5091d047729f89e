// The 2D overlay of a frame: UI code hands in one DrawList2D per canvas; the renderer draws them
// after the 3D cameras, sharp at full output size, in ascending sorting order (equal orders in
// submission order), and then empties the queue. Textures a list names must stay alive until
// the frame's render step.
//
// Two ways in: Submit during the frame (before the render step), or AddSource for code that
// wants to build its lists at draw time (called at the start of every overlay pass).
#pragma once

#include <functional>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/render/DrawList2D.h"

namespace engine {

class Renderer2DQueue : public RuntimeModule {
 public:
  explicit Renderer2DQueue(Runtime&) {}

  void Submit(DrawList2D list, int sortingOrder = 0);
  using Source = std::function<void(Renderer2DQueue&)>;
  int AddSource(Source source);
  void RemoveSource(int id);

  // For the renderer: runs the sources, then gives the lists in draw order.
  std::vector<const DrawList2D*> Collect();
  void Clear();
  size_t size() const { return entries_.size(); }

 private:
  struct Entry {
    int order;
    size_t sequence;
    DrawList2D list;
  };
  std::vector<Entry> entries_;
  std::vector<std::pair<int, Source>> sources_;
  int nextSource_ = 1;
  size_t sequence_ = 0;
};

}  // namespace engine
