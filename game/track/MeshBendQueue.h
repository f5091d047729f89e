// Computes the dirty mesh benders at the end of the frame, after the end-of-frame routines and
// before deferred destruction. A frame hook rather than a routine per bender: it runs for
// benders on inactive objects too, costs nothing while idle, and computes a bender once however
// many times it was marked dirty during the frame. A bender dirtied by the computation itself
// (or after this hook) waits for the next frame's end.
#pragma once

#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Runtime.h"

class MeshBender;

class MeshBendQueue : public engine::RuntimeModule, public engine::FrameHook {
 public:
  explicit MeshBendQueue(engine::Runtime& runtime);
  ~MeshBendQueue() override;

  void Add(MeshBender* bender);
  size_t pending() const { return pending_.size(); }

  void OnFrameEnd() override;

 private:
  engine::Runtime& runtime_;
  std::vector<engine::Ref<MeshBender>> pending_;
};
