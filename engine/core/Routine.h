// Resumable routines on C++20 coroutines. A function returning Routine is started with
// Behaviour::StartRoutine; its first step runs inside that call. It stops when it returns, when
// its owner is disabled or destroyed, or by its handle. Awaitables:
//   co_await NextFrame();            after Update of the next frame
//   co_await EndOfFrame();           at the end of this frame, after rendering
//   co_await NextPhysicsStep();      after the next physics step
//   co_await WaitSeconds(s);         s seconds of game time (slowed by the time scale)
//   co_await WaitRealSeconds(s);     s seconds of real time
//   co_await WaitUntil(cond);        checked once a frame after Update
//   co_await WaitWhile(cond);
//   co_await OtherRoutine();         runs another routine (same owner) to its end
//   co_await handle;                 waits for an already started routine to end
#pragma once

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>

namespace engine {

class Behaviour;
class RoutineScheduler;

enum class WaitKind { None, NextFrame, EndOfFrame, PhysicsStep, GameSeconds, RealSeconds, Condition, Routine };

struct RoutineState;

struct WaitSpec {
  WaitKind kind = WaitKind::None;
  double until = 0;              // for the seconds waits: the clock value to reach
  std::function<bool()> done;    // for conditions
  std::shared_ptr<RoutineState> child;
  long setFrame = 0;
  unsigned generation = 0;
};

class Routine {
 public:
  struct promise_type {
    WaitSpec wait;
    std::exception_ptr error;
    RoutineState* state = nullptr;
    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : h_(h) {}
  Routine(Routine&& o) noexcept : h_(o.h_) { o.h_ = {}; }
  Routine& operator=(Routine&& o) noexcept;
  Routine(const Routine&) = delete;
  ~Routine();

  // Hands the coroutine over (to the scheduler).
  Handle Release() {
    Handle h = h_;
    h_ = {};
    return h;
  }
  bool Valid() const { return static_cast<bool>(h_); }

  // Awaiting a routine runs it as a child of the awaiting one.
  struct ChildAwaiter;
  ChildAwaiter operator co_await() &&;

 private:
  Handle h_;
};

// Handle to a started routine. Empty once it ended or was stopped.
class RoutineHandle {
 public:
  RoutineHandle() = default;
  explicit RoutineHandle(std::weak_ptr<RoutineState> s) : state_(std::move(s)) {}
  bool IsRunning() const;
  void Stop();
  std::shared_ptr<RoutineState> state() const { return state_.lock(); }
  bool operator==(const RoutineHandle& o) const { return state_.lock() == o.state_.lock(); }
  explicit operator bool() const { return IsRunning(); }

  struct Awaiter;
  Awaiter operator co_await() const;

 private:
  std::weak_ptr<RoutineState> state_;
};

namespace detail {
struct SimpleWait {
  WaitSpec wanted;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h);
  void await_resume() const noexcept {}
};
}  // namespace detail

detail::SimpleWait NextFrame();
detail::SimpleWait EndOfFrame();
detail::SimpleWait NextPhysicsStep();
detail::SimpleWait WaitSeconds(float seconds);
detail::SimpleWait WaitRealSeconds(float seconds);
detail::SimpleWait WaitUntil(std::function<bool()> condition);
detail::SimpleWait WaitWhile(std::function<bool()> condition);

struct Routine::ChildAwaiter {
  Routine child;
  std::shared_ptr<RoutineState> started;
  bool await_ready();
  bool await_suspend(Routine::Handle h);
  void await_resume() const noexcept {}
  // The owner of the routine being resumed, to start children under it.
};

struct RoutineHandle::Awaiter {
  std::shared_ptr<RoutineState> target;
  bool await_ready() const;
  void await_suspend(Routine::Handle h);
  void await_resume() const noexcept {}
};

}  // namespace engine
