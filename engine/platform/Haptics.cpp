/*
 * One static state owns the implementation and remembers whether Prepare has initialised it.
 */
#include "engine/platform/Haptics.h"

#include "engine/platform/DesktopHaptics.h"

namespace engine {

namespace {
struct HapticsState {
  std::unique_ptr<Haptics> current;
  bool prepared = false;
};
HapticsState& State() {
  static HapticsState s;
  return s;
}
}  // namespace

Haptics& Haptics::Current() {
  HapticsState& s = State();
  if (!s.current) s.current = std::make_unique<DesktopHaptics>();
  return *s.current;
}

void Haptics::Install(std::unique_ptr<Haptics> haptics) {
  HapticsState& s = State();
  s.current = std::move(haptics);
  // Init has not been called on the new object through Prepare, so the next Prepare must run it.
  s.prepared = false;
}

void Haptics::Prepare() {
  HapticsState& s = State();
  Haptics& h = Current();
  if (s.prepared) return;
  // The flag is set before Init, so a Prepare called from inside Init returns instead of
  // recursing.
  s.prepared = true;
  h.Init();
}

bool Haptics::Prepared() { return State().prepared; }

}  // namespace engine
