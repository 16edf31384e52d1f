// Timed routines: behaviours write them as C++20 coroutines that wait seconds of game time.
//
//   Routine Behaviour::idle() { co_await waitSeconds(0.3f); ...; }
//   startRoutine(idle());
//
// The first step runs at once inside startRoutine(). Every `co_await waitSeconds(s)` hands control
// back to the frame loop, which resumes the routine in the routines phase of the first frame whose
// game time has reached the wait's end (never in the frame in which it started waiting).
#pragma once

#include <exception>
#include <utility>

// The standard header where the library has it; older libraries (the browser build's) only have
// the experimental one, with the same names in std::experimental.
#if __has_include(<coroutine>)
#include <coroutine>
namespace platform::coro {
using std::coroutine_handle, std::suspend_always;
}
#else
#include <experimental/coroutine>
namespace platform::coro {
using std::experimental::coroutine_handle, std::experimental::suspend_always;
}
#endif

namespace platform {

// The coroutine type of a timed routine. Owns its frame until the engine takes it over.
class Routine {
 public:
  struct promise_type {
    float waitSeconds = 0.0f;  // length of the wait the routine is suspended in

    Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
    coro::suspend_always initial_suspend() noexcept { return {}; }
    coro::suspend_always final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept { std::terminate(); }
  };
  using Handle = coro::coroutine_handle<promise_type>;

  Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Routine& operator=(Routine&& other) noexcept {
    if (this != &other) {
      reset();
      handle_ = std::exchange(other.handle_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() { reset(); }

  // Gives up ownership of the coroutine frame (the engine destroys it when the routine ends).
  Handle release() { return std::exchange(handle_, {}); }

 private:
  explicit Routine(Handle handle) : handle_(handle) {}
  void reset() {
    if (handle_) handle_.destroy();
    handle_ = {};
  }
  Handle handle_;
};

// Awaitable that suspends a routine for a number of seconds of game time.
struct WaitSeconds {
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle handle) const noexcept {
    handle.promise().waitSeconds = seconds;
  }
  void await_resume() const noexcept {}
};

inline WaitSeconds waitSeconds(float seconds) {
  return WaitSeconds{seconds};
}

}  // namespace platform
