/*
 * Stays hooked into the runtime for its whole life and drains its list of dirty benders at each
 * frame's end.
 */
#include "game/track/MeshBendQueue.h"

#include "game/track/MeshBender.h"

MeshBendQueue::MeshBendQueue(engine::Runtime& runtime) : runtime_(runtime) { runtime_.AddHook(this); }

MeshBendQueue::~MeshBendQueue() { runtime_.RemoveHook(this); }

void MeshBendQueue::Add(MeshBender* bender) { pending_.emplace_back(bender); }

void MeshBendQueue::OnFrameEnd() {
  std::vector<engine::Ref<MeshBender>> now;
  // Swapped out first, so a bender added during Compute goes into pending_ and not into the vector
  // being walked.
  now.swap(pending_);
  for (auto& ref : now) {
    MeshBender* b = ref.Get();
    if (!b || b->IsDestroyRequested()) continue;
    // Lowered before Compute so that SetDirty can queue the bender again from inside it.
    b->queued_ = false;
    // One broken bender is logged and skipped; the others still compute.
    if (b->isDirty) b->Guard("Compute", [b] { b->Compute(); });
  }
}
