/*
 * Keeps the list of sample scenes that the name check and the usage text both read, and describes
 * a running one for the report by looking up its live objects.
 */
#include "app/SampleScene.h"

#include <algorithm>

#include "engine/core/Runtime.h"
#include "game/snake/Snake.h"

const std::vector<std::string>& SampleScene::Names() {
  static const std::vector<std::string> names = {"SkinnedChain"};
  return names;
}

bool SampleScene::Known(const std::string& name) {
  return std::find(Names().begin(), Names().end(), name) != Names().end();
}

std::string SampleScene::Listing() {
  std::string s;
  for (const auto& n : Names()) s += (s.empty() ? "" : ", ") + n;
  return s;
}

engine::JsonOut SampleScene::Summary(const std::string& name) {
  engine::JsonOut o = engine::JsonOut::Object();
  o.Set("name", engine::JsonOut(name));
  if (name == "SkinnedChain") {
    // Without a Snake in the scene the count is 0, so the field is present either way.
    const Snake* chain = engine::FindObjectOfType<Snake>();
    o.Set("fragments", engine::JsonOut(chain ? static_cast<int>(chain->snakeFragments.size()) : 0));
  }
  return o;
}
