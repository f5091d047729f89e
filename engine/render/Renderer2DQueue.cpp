/*
 * Gathers a frame's 2D lists from direct submissions and from source callbacks, then hands them
 * out in draw order. Collect returns pointers into entries_, so they hold only until the next
 * Submit, Collect or Clear.
 */
#include "engine/render/Renderer2DQueue.h"

#include <algorithm>

namespace engine {

void Renderer2DQueue::Submit(DrawList2D list, int sortingOrder) {
  entries_.push_back({sortingOrder, sequence_++, std::move(list)});
}

int Renderer2DQueue::AddSource(Source source) {
  sources_.emplace_back(nextSource_, std::move(source));
  return nextSource_++;
}

void Renderer2DQueue::RemoveSource(int id) {
  sources_.erase(std::remove_if(sources_.begin(), sources_.end(), [id](auto& s) { return s.first == id; }), sources_.end());
}

std::vector<const DrawList2D*> Renderer2DQueue::Collect() {
  // Sources may add or remove sources while they run, so the loop walks a copy.
  auto snapshot = sources_;
  for (auto& s : snapshot) s.second(*this);
  std::stable_sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) {
    return a.order != b.order ? a.order < b.order : a.sequence < b.sequence;
  });
  std::vector<const DrawList2D*> out;
  out.reserve(entries_.size());
  for (auto& e : entries_) out.push_back(&e.list);
  return out;
}

void Renderer2DQueue::Clear() { entries_.clear(); }

}  // namespace engine
