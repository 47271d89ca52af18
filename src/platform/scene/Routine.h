#pragma once
// Per-frame routines: functions that run over several frames.
//
//   Routine countdown() {
//       co_await NextFrame{};                   // resumes next frame, after the per-frame updates
//       co_await WaitSeconds{3.0f};             // scaled engine time
//       co_await WaitUntil{[&] { return ready; }};
//       co_await WaitFor{operation};            // an AsyncOperation
//       co_await EndOfFrame{};                  // resumes at the end of this frame
//   }
//   startRoutine(countdown());                  // on a Script: runs at once up to its first wait
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>

#include "platform/core/AsyncOperation.h"

namespace platform {

struct NextFrame {};
struct EndOfFrame {};
struct WaitSeconds {
    float seconds;
};
struct WaitUntil {
    std::function<bool()> condition;
};
struct WaitFor {
    std::shared_ptr<const AsyncOperation> operation;
    WaitFor(std::shared_ptr<const AsyncOperation> op) : operation(std::move(op)) {}
    template <class T>
    WaitFor(std::shared_ptr<T> op) : operation(std::static_pointer_cast<const AsyncOperation>(std::move(op))) {}
};

enum class WaitKind { None, Frame, EndOfFrame, Seconds, Until, Operation };

class Routine {
public:
    struct promise_type {
        WaitKind kind = WaitKind::None;
        unsigned long long frameStamp = 0;
        double resumeAt = 0;
        std::function<bool()> condition;
        std::shared_ptr<const AsyncOperation> operation;
        std::exception_ptr error;

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }

        std::suspend_always await_transform(NextFrame);
        std::suspend_always await_transform(EndOfFrame);
        std::suspend_always await_transform(WaitSeconds w);
        std::suspend_always await_transform(WaitUntil w);
        std::suspend_always await_transform(WaitFor w);
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(o.handle_) { o.handle_ = {}; }
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            reset();
            handle_ = o.handle_;
            o.handle_ = {};
        }
        return *this;
    }
    ~Routine() { reset(); }

    Handle release() {
        Handle h = handle_;
        handle_ = {};
        return h;
    }

private:
    void reset() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    Handle handle_;
};

}  // namespace platform
