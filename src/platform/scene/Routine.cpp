/*
 * Turns each co_await in a routine into a suspension, after noting in the promise what it waits
 * for, so that whoever holds the handle can decide when to resume it.
 */
#include "platform/scene/Routine.h"

#include "platform/core/Time.h"

namespace platform {

std::suspend_always Routine::promise_type::await_transform(NextFrame) {
    kind = WaitKind::Frame;
    frameStamp = Time::frameCount();
    return {};
}

std::suspend_always Routine::promise_type::await_transform(EndOfFrame) {
    kind = WaitKind::EndOfFrame;
    return {};
}

std::suspend_always Routine::promise_type::await_transform(WaitSeconds w) {
    kind = WaitKind::Seconds;
    // A fixed deadline, not a countdown: 3 seconds asked for at time 10.5 gives 13.5.
    resumeAt = Time::time() + static_cast<double>(w.seconds);
    return {};
}

std::suspend_always Routine::promise_type::await_transform(WaitUntil w) {
    kind = WaitKind::Until;
    condition = std::move(w.condition);
    return {};
}

std::suspend_always Routine::promise_type::await_transform(WaitFor w) {
    kind = WaitKind::Operation;
    operation = std::move(w.operation);
    return {};
}

}  // namespace platform
