/*
 * Builds a ReplayFile from a running game. Begin clears the file and stores the starting state,
 * OnInput then appends a frame per call from what the input system reports, and Take returns a
 * copy with the outcome added, so recording can go on afterwards. The limits in ReplayFile cap the
 * store entries, frames, events and pose, and what goes beyond them is left out.
 */
#include "app/ReplayRecorder.h"

#include <algorithm>

#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/input/InputSystem.h"
#include "engine/platform/Application.h"
#include "engine/platform/SettingsStore.h"
#include "game/core/ChallengeMode.h"
#include "game/core/CoreController.h"
#include "game/core/EGameState.h"
#include "game/core/PlayerData.h"
#include "game/level/ChallengeTrack.h"
#include "game/level/LocationController.h"
#include "game/snake/SnakeBuilder.h"
#include "game/snake/S_Fragment.h"
#include "game/ui/UIGameReadout.h"

void ReplayRecorder::Begin(ReplayFile::Start start, engine::SettingsStore& store) {
  file_ = ReplayFile{};
  file_.buildVersion = ReplayFile::BuildVersion();
  file_.start = start;
  file_.autopilot = autopilot_;
  NoteLevel();
  file_.random = engine::Random::GetState();
  const engine::TimeState& t = engine::Time::State();
  file_.gameTime = t.gameTime, file_.realTime = t.realTime, file_.fixedTime = t.fixedTime;
  for (const auto& e : store.Keys()) {
    if (file_.store.size() >= ReplayFile::kMaxStoreEntries) break;
    ReplayFile::StoreValue v;
    v.key = e.key;
    // 0 is an integer, 1 a float and 2 a string, the codes ReplayPlayer::SeedStore reads back. All
    // three value fields are copied, and the type says which one counts.
    v.type = e.type == engine::SettingsStore::Type::Int ? 0 : e.type == engine::SettingsStore::Type::Float ? 1 : 2;
    v.i = e.intValue, v.f = e.floatValue, v.s = e.stringValue;
    file_.store.push_back(std::move(v));
  }
  recording_ = true;
}

void ReplayRecorder::NoteLevel() {
  file_.levelIndex = std::clamp(PlayerData::curSceneIndex(), 0, ReplayFile::kMaxLevelIndex);
  file_.levelName.clear();
  if (LocationController* lc = LocationController::get.Get()) {
    const int n = static_cast<int>(lc->levelSlineMeshes.size());
    // Stays -1 when the list is empty, so the level name is left empty instead of indexing into
    // nothing.
    const int at = n > 0 ? PlayerData::curSceneIndexIn(n) : -1;
    if (at >= 0 && at < n) file_.levelName = lc->levelSlineMeshes[at];
  }
  // With no description to pick the location loading plays the level, and so does the replay.
  file_.challengeTrack = ChallengeMode::active() ? ChallengeTrackOf(ChallengeMode::seed()) : "";
  // The seed is kept only along with a track: ReplaySession takes a seed above 0 as a challenge,
  // so 0 makes the replay play the level.
  file_.challengeSeed = file_.challengeTrack.empty() ? 0 : ChallengeMode::seed();
}

std::string ReplayRecorder::ChallengeTrackOf(int seed) {
  LocationController* lc = LocationController::get.Get();
  if (!lc || lc->challengeTracks.empty() || seed <= 0) return {};
  return lc->challengeTracks[ChallengeTrack::Pick(seed, lc->challengeTracks.size())];
}

void ReplayRecorder::OnInput() {
  if (!recording_ || file_.frames.size() >= ReplayFile::kMaxFrames) return;
  engine::Runtime* r = engine::Runtime::Current();
  if (!r) return;
  const auto& in = r->Module<engine::InputSystem>();
  ReplayFile::Frame f;
  // What the runtime was handed (already capped at the longest step): handing it the same again
  // gives the same clocks to the bit.
  f.dt = engine::Time::State().unscaledDeltaTime;
  f.focused = engine::Application::focused();
  using Kind = ReplayFile::Event::Kind;
  for (int k = 0; k < static_cast<int>(engine::KeyCode::Count); ++k) {
    const auto key = static_cast<engine::KeyCode>(k);
    // Events are replayed in list order, so a key with both edges in one frame plays back as a
    // release followed by a press.
    if (in.GetKeyUp(key)) f.events.push_back({Kind::KeyUp, static_cast<uint16_t>(k)});
    if (in.GetKeyDown(key)) f.events.push_back({Kind::KeyDown, static_cast<uint16_t>(k)});
  }
  for (int b = 0; b < static_cast<int>(engine::GamepadButton::Count); ++b) {
    const auto button = static_cast<engine::GamepadButton>(b);
    if (in.GetGamepadButtonUp(button)) f.events.push_back({Kind::PadUp, static_cast<uint16_t>(b)});
    if (in.GetGamepadButtonDown(button)) f.events.push_back({Kind::PadDown, static_cast<uint16_t>(b)});
  }
  const engine::Vector2 screen = in.screenSize();
  for (const engine::PointerEvent& p : in.pointerEvents()) {
    if (f.events.size() >= ReplayFile::kMaxEventsPerFrame) break;
    ReplayFile::Event e;
    e.kind = p.type == engine::PointerEventType::Down ? Kind::PointerDown
             : p.type == engine::PointerEventType::Move ? Kind::PointerMove
                                                        : Kind::PointerUp;
    e.pointerId = p.pointerId;
    // Scaled from screen to reference pixels, so the recording does not depend on the window size:
    // with a reference 1080 wide and a screen 1920 wide, x 960 becomes 540. A screen side of 0
    // leaves the value as it is, which avoids dividing by zero.
    e.x = screen.x > 0 ? p.position.x * reference_.x / screen.x : p.position.x;
    e.y = screen.y > 0 ? p.position.y * reference_.y / screen.y : p.position.y;
    f.events.push_back(e);
  }
  // The key and button loops do not check the limit and can overshoot it, so the surplus at the
  // end is cut here.
  if (f.events.size() > ReplayFile::kMaxEventsPerFrame) f.events.resize(ReplayFile::kMaxEventsPerFrame);
  file_.frames.push_back(std::move(f));
}

ReplayFile ReplayRecorder::Take() const {
  ReplayFile f = file_;
  f.outcome = CaptureOutcome();
  return f;
}

ReplayFile::Outcome ReplayRecorder::CaptureOutcome() {
  ReplayFile::Outcome o;
  o.present = true;
  o.result = EGameStateName(CoreController::gameState);
  o.segments = UIGameReadout::SnakeSegments();
  o.coins = static_cast<int32_t>(UIGameReadout::Coins());
  if (SnakeBuilder* b = SnakeBuilder::get.Get())
    for (const auto& ref : b->snakeFragments) {
      // A fragment takes seven floats, three for position and four for rotation, and goes in whole
      // or not at all: a limit of 20 would hold two fragments (14 floats), as a third would need
      // 21. ReplaySession::Finish compares the list byte by byte, so order and layout must stay
      // the same.
      if (o.pose.size() + 7 > ReplayFile::kMaxPoseFloats) break;
      S_Fragment* s = ref.Get();
      if (!s) continue;
      const engine::Vector3 p = s->transform()->position();
      const engine::Quaternion q = s->transform()->rotation();
      o.pose.insert(o.pose.end(), {p.x, p.y, p.z, q.x, q.y, q.z, q.w});
    }
  return o;
}
