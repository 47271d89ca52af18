#include "run/framespersecond.h"

#include <charconv>

#include "platform/core/Time.h"

namespace run {

void framespersecond::start() { timeleft = updateInterval; }

void framespersecond::update() {
    float dt = platform::Time::deltaTime();
    timeleft -= dt;
    // A zero-length frame (a paused clock) adds nothing rather than infinity.
    if (dt > 0) accum += platform::Time::timeScale() / dt;
    ++frames;
    if (timeleft <= 0) {
        FPS = frames > 0 ? accum / static_cast<float>(frames) : 0.0f;
        // Shortest decimal form that reads back as the same value ("60", "59.99999").
        char buf[32];
        auto res = std::to_chars(buf, buf + sizeof buf, FPS);
        text.assign(buf, res.ptr);
        timeleft = updateInterval;
        accum = 0;
        frames = 0;
    }
}

}  // namespace run
