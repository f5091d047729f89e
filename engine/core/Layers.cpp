#include "engine/core/Layers.h"

#include <algorithm>
#include <array>

namespace engine {

namespace {
struct Names {
  std::array<std::string, Layers::kCount> layers{"Default", "TransparentFX", "Ignore Raycast", "", "Water", "UI"};
  std::vector<std::string> tags{"Untagged", "MainCamera", "Player", "Finish", "EditorOnly", "Respawn", "GameController"};
};
Names& N() {
  static Names n;
  return n;
}
}  // namespace

void Layers::SetNames(const std::vector<std::string>& names) {
  for (int i = 0; i < kCount; ++i) N().layers[static_cast<size_t>(i)] = i < static_cast<int>(names.size()) ? names[static_cast<size_t>(i)] : "";
}

int Layers::NameToLayer(const std::string& name) {
  if (name.empty()) return -1;
  for (int i = 0; i < kCount; ++i)
    if (N().layers[static_cast<size_t>(i)] == name) return i;
  return -1;
}

std::string Layers::LayerToName(int layer) {
  if (layer < 0 || layer >= kCount) return "";
  return N().layers[static_cast<size_t>(layer)];
}

int Layers::GetMask(const std::vector<std::string>& names) {
  int mask = 0;
  for (auto& n : names) {
    int l = NameToLayer(n);
    if (l >= 0) mask |= 1 << l;
  }
  return mask;
}

void Layers::SetTags(const std::vector<std::string>& tags) {
  N().tags = tags;
  for (const char* builtin : {"Untagged", "MainCamera"})
    if (std::find(N().tags.begin(), N().tags.end(), builtin) == N().tags.end()) N().tags.push_back(builtin);
}

bool Layers::IsTag(const std::string& tag) {
  return std::find(N().tags.begin(), N().tags.end(), tag) != N().tags.end();
}

}  // namespace engine
