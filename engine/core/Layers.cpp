/*
 * Keeps one process-wide set of layer names, tags, ignored layer pairs and gravity, built with
 * defaults on first use. Setters change it in place and queries read the current contents.
 */
#include "engine/core/Layers.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace engine {

namespace {
struct Names {
  std::array<std::string, Layers::kCount> layers{"Default", "TransparentFX", "Ignore Raycast", "", "Water", "UI"};
  std::vector<std::string> tags{"Untagged", "MainCamera", "Player", "Finish", "EditorOnly", "Respawn", "GameController"};
  std::array<uint32_t, Layers::kCount> ignore{};  // bit b of ignore[a]: a and b never collide
  Vector3 gravity{0, -9.81f, 0};
};
Names& N() {
  static Names n;
  return n;
}
}  // namespace

void Layers::SetNames(const std::vector<std::string>& names) {
  // Replaces the whole table: layers past the end of a short list become unnamed, and names past
  // index 31 are dropped.
  for (int i = 0; i < kCount; ++i) N().layers[static_cast<size_t>(i)] = i < static_cast<int>(names.size()) ? names[static_cast<size_t>(i)] : "";
}

int Layers::NameToLayer(const std::string& name) {
  // Unnamed layers are stored as empty strings, so an empty name would otherwise match the first
  // of them, layer 3 in the defaults.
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
    // Unknown names add no bit. With the default names, Water and UI give 1 << 4 | 1 << 5 = 48.
    if (l >= 0) mask |= 1 << l;
  }
  return mask;
}

void Layers::SetTags(const std::vector<std::string>& tags) {
  N().tags = tags;
  // Appends these two when the given list lacks them, so IsTag accepts them whatever the project
  // lists.
  for (const char* builtin : {"Untagged", "MainCamera"})
    if (std::find(N().tags.begin(), N().tags.end(), builtin) == N().tags.end()) N().tags.push_back(builtin);
}

bool Layers::IsTag(const std::string& tag) {
  return std::find(N().tags.begin(), N().tags.end(), tag) != N().tags.end();
}

void Layers::SetIgnoreCollision(int a, int b, bool ignore) {
  if (a < 0 || b < 0 || a >= kCount || b >= kCount) return;
  auto& m = N().ignore;
  if (ignore) {
    // Both rows change together, so IgnoresCollision answers the same in either argument order:
    // for 4 and 5, bit 5 of row 4 and bit 4 of row 5.
    m[static_cast<size_t>(a)] |= 1u << b;
    m[static_cast<size_t>(b)] |= 1u << a;
  } else {
    m[static_cast<size_t>(a)] &= ~(1u << b);
    m[static_cast<size_t>(b)] &= ~(1u << a);
  }
}

bool Layers::IgnoresCollision(int a, int b) {
  // A layer outside 0..31 is never reported as ignored.
  if (a < 0 || b < 0 || a >= kCount || b >= kCount) return false;
  return (N().ignore[static_cast<size_t>(a)] >> b) & 1u;
}

void Layers::ResetCollisionMatrix() { N().ignore.fill(0); }
void Layers::SetGravity(const Vector3& g) { N().gravity = g; }
Vector3 Layers::gravity() { return N().gravity; }

}  // namespace engine
