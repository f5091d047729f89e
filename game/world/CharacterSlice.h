// Hook for cutting characters apart. The engine has no mesh-slicing facility yet, so the hook
// is a plain behaviour whose handlers do nothing and whose slice data is none.
#pragma once

#include "engine/core/Behaviour.h"

class CharacterSlice : public engine::Behaviour {
 public:
  void OnSliceFinished() {}
  // The data a slice would need; none.
  void* PrepareSliceData() { return nullptr; }

 protected:
  void Start() override {}
  void Update() override {}
};
