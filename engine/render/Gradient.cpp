/*
 * Sorts colour keys by time and swaps an empty list for one white key, so Evaluate can read the
 * first and last key without a check.
 */
#include "engine/render/Gradient.h"

#include <algorithm>

namespace engine {

void Gradient::SetKeys(std::vector<std::pair<float, Color>> keys) {
  std::stable_sort(keys.begin(), keys.end(), [](auto& a, auto& b) { return a.first < b.first; });
  keys_ = keys.empty() ? std::vector<std::pair<float, Color>>{{0.0f, Color::White()}} : std::move(keys);
}

Color Gradient::Evaluate(float t) const {
  if (t <= keys_.front().first) return keys_.front().second;
  if (t >= keys_.back().first) return keys_.back().second;
  for (size_t i = 1; i < keys_.size(); ++i)
    if (t <= keys_[i].first) {
      float span = keys_[i].first - keys_[i - 1].first;
      // Keys at 0.2 and 0.6 with t = 0.3 give 0.1 / 0.4 = 0.25.
      float f = span > 0 ? (t - keys_[i - 1].first) / span : 1.0f;
      return Color::Lerp(keys_[i - 1].second, keys_[i].second, f);
    }
  return keys_.back().second;
}

}  // namespace engine
