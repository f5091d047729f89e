/*
 * Runs coroutines step by step across the phases of a frame. Starting one runs it at once to its
 * first wait; a co_await that suspends writes a WaitSpec into the coroutine's promise, and
 * ResumePhase later checks that record against the phase and the clocks. Finish destroys the
 * coroutine frame and wakes a parent waiting on it. A step may start or stop other routines, so
 * loops that resume or finish them walk copies, and finished entries stay listed until Compact.
 */
#include "engine/core/RoutineScheduler.h"

#include <algorithm>

#include "engine/core/Behaviour.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

namespace engine {

namespace {
// Resume saves and restores this around each step, so nested steps see their own routine.
RoutineState* g_current = nullptr;
}

RoutineState* RoutineScheduler::Current() { return g_current; }

RoutineScheduler::~RoutineScheduler() { StopEverything(); }

std::shared_ptr<RoutineState> RoutineScheduler::Start(Behaviour* owner, Routine routine) {
  if (!routine.Valid()) return nullptr;
  auto s = std::make_shared<RoutineState>();
  s->handle = routine.Release();
  s->handle.promise().state = s.get();
  s->owner = owner;
  s->ownerRef = owner;
  // Needed before the first step: a child awaited there takes its parent link from self.
  s->self = s;
  // Listed before the first step, so a StopAll made inside that step finds it.
  active_.push_back(s);
  Resume(s);
  return s;
}

void RoutineScheduler::Resume(const std::shared_ptr<RoutineState>& s) {
  // Resuming a coroutine that is not suspended is undefined, so a running one is left alone.
  if (s->finished || s->running) return;
  if (s->owner && !s->ownerRef) {  // owner destroyed
    Finish(s);
    return;
  }
  RoutineState* previous = g_current;
  g_current = s.get();
  s->running = true;
  // Only the kind is cleared; the generation stays, since the next wait counts on from it.
  s->handle.promise().wait.kind = WaitKind::None;
  s->handle.resume();
  s->running = false;
  g_current = previous;
  // The handle is still valid: a stop during the step only sets stopRequested, which is acted on
  // below.
  auto& promise = s->handle.promise();
  if (promise.error) {
    std::string what = "unknown exception";
    try {
      std::rethrow_exception(promise.error);
    } catch (const std::exception& e) {
      what = e.what();
    } catch (...) {
    }
    promise.error = nullptr;
    if (s->owner && s->ownerRef)
      Log::Error("Exception in a routine of " + s->owner->TypeName() + " on '" + s->owner->name() + "': " + what,
                 s->owner);
    else
      Log::Error("Exception in a routine: " + what);
    Finish(s);
    return;
  }
  if (s->handle.done() || s->stopRequested) Finish(s);
}

void RoutineScheduler::Finish(const std::shared_ptr<RoutineState>& s) {
  if (s->finished) return;
  // Set before destroy, because destructors of the coroutine's locals may call back into Stop,
  // which then returns early.
  s->finished = true;
  if (s->handle) {
    s->handle.destroy();
    s->handle = {};
  }
  if (auto p = s->parent.lock()) {
    // The parent goes on inside this call, not at the next phase, but only if it still waits for
    // this very child.
    if (!p->finished && !p->stopRequested && p->handle && p->handle.promise().wait.kind == WaitKind::Routine &&
        p->handle.promise().wait.child == s) {
      p->handle.promise().wait.child.reset();
      Resume(p);
    }
  }
}

void RoutineScheduler::Stop(const std::shared_ptr<RoutineState>& s) {
  if (!s || s->finished) return;
  s->stopRequested = true;
  // A running routine cannot have its frame destroyed under it; Resume finishes it once the step
  // suspends.
  if (!s->running) Finish(s);
}

void RoutineScheduler::StopAll(Behaviour* owner) {
  std::vector<std::shared_ptr<RoutineState>> mine;
  for (auto& s : active_)
    if (s->owner == owner && !s->finished) {
      // All are marked before any is finished; otherwise finishing a child would resume its parent
      // of the same owner, which is about to be stopped too.
      s->stopRequested = true;
      mine.push_back(s);
    }
  for (auto& s : mine)
    if (!s->running) Finish(s);
}

void RoutineScheduler::StopEverything() {
  auto all = active_;
  for (auto& s : all) s->stopRequested = true;
  for (auto& s : all)
    if (!s->running) Finish(s);
  Compact();
}

void RoutineScheduler::ResumePhase(RoutinePhase phase) {
  TimeState& t = Time::State();
  struct Item {
    std::shared_ptr<RoutineState> s;
    unsigned generation;
  };
  std::vector<Item> snapshot;
  snapshot.reserve(active_.size());
  for (auto& s : active_)
    if (!s->finished && s->handle) snapshot.push_back({s, s->handle.promise().wait.generation});
  for (auto& [s, gen] : snapshot) {
    if (s->finished || s->running || !s->handle) continue;
    WaitSpec& w = s->handle.promise().wait;
    if (w.generation != gen) continue;  // moved on since the phase began
    if (s->owner && !s->ownerRef) {
      Finish(s);
      continue;
    }
    bool go = false;
    switch (phase) {
      case RoutinePhase::PhysicsStep: go = w.kind == WaitKind::PhysicsStep; break;
      case RoutinePhase::EndOfFrame: go = w.kind == WaitKind::EndOfFrame; break;
      case RoutinePhase::Update:
        // This holds for every wait judged in this phase: WaitSeconds(0) set in frame 10 passes in
        // frame 11 at the earliest.
        if (w.setFrame >= t.frameCount) break;  // set during this frame: from the next one on
        switch (w.kind) {
          case WaitKind::NextFrame: go = true; break;
          // A hair of tolerance: frame deltas are floats, and 5 × 0.02 s must count as 0.1 s.
          case WaitKind::GameSeconds: go = t.gameTime + 1e-6 >= w.until; break;
          case WaitKind::RealSeconds: go = t.realTime + 1e-6 >= w.until; break;
          case WaitKind::Condition:
            try {
              go = w.done && w.done();
            } catch (const std::exception& e) {
              Log::Error(std::string("Exception in a routine's wait condition: ") + e.what(), s->owner);
              Finish(s);
            }
            break;
          // Routine waits are not polled; the child's Finish resumes the parent.
          default: break;
        }
        break;
    }
    if (go && !s->finished) Resume(s);
  }
  Compact();
}

void RoutineScheduler::Compact() {
  active_.erase(std::remove_if(active_.begin(), active_.end(), [](auto& s) { return s->finished; }), active_.end());
}

size_t RoutineScheduler::Count() const {
  size_t n = 0;
  for (auto& s : active_)
    if (!s->finished) ++n;
  return n;
}

// ---- Routine and awaitables ----

Routine& Routine::operator=(Routine&& o) noexcept {
  if (this != &o) {
    if (h_) h_.destroy();
    h_ = o.h_;
    o.h_ = {};
  }
  return *this;
}

Routine::~Routine() {
  // A routine never handed to the scheduler still owns its frame; after Release the handle is
  // empty and nothing happens here.
  if (h_) h_.destroy();
}

namespace detail {
void SimpleWait::await_suspend(Routine::Handle h) {
  WaitSpec& w = h.promise().wait;
  // Read before the record is replaced, as wanted carries generation 0.
  unsigned gen = w.generation + 1;
  TimeState& t = Time::State();
  WaitSpec next = wanted;
  next.setFrame = t.frameCount;
  next.generation = gen;
  // until arrives as a length and becomes a clock value: 2 s awaited at game time 5 ends at 7.
  if (next.kind == WaitKind::GameSeconds) next.until = t.gameTime + wanted.until;
  if (next.kind == WaitKind::RealSeconds) next.until = t.realTime + wanted.until;
  w = std::move(next);
}
}  // namespace detail

static detail::SimpleWait MakeWait(WaitKind k, double v = 0, std::function<bool()> f = {}) {
  detail::SimpleWait w;
  w.wanted.kind = k;
  w.wanted.until = v;
  w.wanted.done = std::move(f);
  return w;
}

detail::SimpleWait NextFrame() { return MakeWait(WaitKind::NextFrame); }
detail::SimpleWait EndOfFrame() { return MakeWait(WaitKind::EndOfFrame); }
detail::SimpleWait NextPhysicsStep() { return MakeWait(WaitKind::PhysicsStep); }
detail::SimpleWait WaitSeconds(float s) { return MakeWait(WaitKind::GameSeconds, s); }
detail::SimpleWait WaitRealSeconds(float s) { return MakeWait(WaitKind::RealSeconds, s); }
detail::SimpleWait WaitUntil(std::function<bool()> c) { return MakeWait(WaitKind::Condition, 0, std::move(c)); }
detail::SimpleWait WaitWhile(std::function<bool()> c) {
  return MakeWait(WaitKind::Condition, 0, [c = std::move(c)] { return !c(); });
}

Routine::ChildAwaiter Routine::operator co_await() && { return ChildAwaiter{std::move(*this), nullptr}; }

bool Routine::ChildAwaiter::await_ready() {
  Runtime* r = Runtime::Current();
  if (!r || !child.Valid()) return true;
  RoutineState* cur = RoutineScheduler::Current();
  // The child runs its first step here and takes the awaiting routine's owner, so StopAll on that
  // owner ends both.
  started = r->routines().Start(cur ? cur->owner : nullptr, std::move(child));
  // A child that ended in its first step has no parent link yet to wake anyone, so the awaiting
  // routine must go on without suspending.
  return !started || started->finished;
}

bool Routine::ChildAwaiter::await_suspend(Routine::Handle h) {
  if (!started || started->finished) return false;
  WaitSpec& w = h.promise().wait;
  unsigned gen = w.generation + 1;
  w = WaitSpec{};
  w.kind = WaitKind::Routine;
  w.child = started;
  w.generation = gen;
  started->parent = h.promise().state->self;
  return true;
}

bool RoutineHandle::IsRunning() const {
  auto s = state_.lock();
  return s && !s->finished;
}

void RoutineHandle::Stop() {
  auto s = state_.lock();
  if (!s) return;
  if (Runtime* r = Runtime::Current()) r->routines().Stop(s);
}

RoutineHandle::Awaiter RoutineHandle::operator co_await() const { return Awaiter{state_.lock()}; }

bool RoutineHandle::Awaiter::await_ready() const { return !target || target->finished; }

void RoutineHandle::Awaiter::await_suspend(Routine::Handle h) {
  WaitSpec& w = h.promise().wait;
  unsigned gen = w.generation + 1;
  w = WaitSpec{};
  w.kind = WaitKind::Routine;
  w.child = target;
  w.generation = gen;
  // target is set and unfinished here, since await_ready has just returned false.
  target->parent = h.promise().state->self;
}

}  // namespace engine
