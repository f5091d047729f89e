/*
 * Steps through a loaded recording one frame at a time. NextFrame has to run before the runtime's
 * frame: it selects the recorded frame, gives out its time step and sets the focus, and OnInput
 * then queues that frame's events. The selected frame links the two, and OnInput clears it once
 * used.
 */
#include "app/ReplayPlayer.h"

#include "engine/core/Random.h"
#include "engine/input/InputSystem.h"
#include "engine/platform/Application.h"
#include "engine/platform/SettingsStore.h"

ReplayPlayer::ReplayPlayer(ReplayFile file, engine::Vector2 referenceResolution)
    : file_(std::move(file)), reference_(referenceResolution) {}

ReplayPlayer::~ReplayPlayer() = default;

void ReplayPlayer::SeedStore() {
  // A second call keeps the open store and writes the recorded values over it, as
  // ReplaySession::StartPlayback does after its scene reload.
  if (!store_) store_ = engine::SettingsStore::OpenInMemory();
  for (const ReplayFile::StoreValue& v : file_.store) {
    if (v.type == 0) store_->SetInt(v.key, v.i);
    else if (v.type == 1) store_->SetFloat(v.key, v.f);
    else store_->SetString(v.key, v.s);
  }
}

void ReplayPlayer::RestoreRandom() const { engine::Random::SetState(file_.random); }

bool ReplayPlayer::NextFrame(float& dt) {
  current_ = nullptr;
  if (next_ >= file_.frames.size()) return false;
  current_ = &file_.frames[next_++];
  dt = current_->dt;
  engine::Application::SetFocused(current_->focused);
  return true;
}

void ReplayPlayer::OnInput() {
  if (!current_) return;
  engine::Runtime* r = engine::Runtime::Current();
  if (!r) return;
  auto& in = r->Module<engine::InputSystem>();
  using Kind = ReplayFile::Event::Kind;
  for (const ReplayFile::Event& e : current_->events) {
    // Events hold reference pixels, so they are mapped to this run's window, which may differ in
    // size from the recorded one.
    const engine::Vector2 at = in.ReferenceToWindow({e.x, e.y}, reference_);
    switch (e.kind) {
      case Kind::KeyDown: in.QueueKeyDown(static_cast<engine::KeyCode>(e.code)); break;
      case Kind::KeyUp: in.QueueKeyUp(static_cast<engine::KeyCode>(e.code)); break;
      case Kind::PadDown: in.QueueGamepadButton(static_cast<engine::GamepadButton>(e.code), true); break;
      case Kind::PadUp: in.QueueGamepadButton(static_cast<engine::GamepadButton>(e.code), false); break;
      case Kind::PointerDown: in.QueuePointerDown(e.pointerId, at); break;
      case Kind::PointerMove: in.QueuePointerMove(e.pointerId, at); break;
      case Kind::PointerUp: in.QueuePointerUp(e.pointerId, at); break;
      case Kind::Count: break;
    }
  }
  // Without this, a second call before the next NextFrame would queue the same events again.
  current_ = nullptr;
}
