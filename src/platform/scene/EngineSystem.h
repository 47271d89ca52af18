#pragma once
#include <cstddef>
#include <string>

namespace platform {

// A service with hooks into the frame. Systems are created on first use and live as long as
// the engine; within each hook they run by `order` (lower first), then by creation.
class EngineSystem {
public:
    virtual ~EngineSystem() = default;
    // Right after the frame's input is polled and the posted work has run, before any script's
    // handler: consumers of the input that go before the scripts (the widget toolkit) act here.
    virtual void inputUpdate() {}
    // Before every fixed step's scripts, and after them.
    virtual void fixedStepBegin() {}
    virtual void fixedStep(float /*dt*/) {}
    virtual void frameUpdate(float /*dt*/) {}
    virtual void endOfFrame(float /*dt*/) {}
    // The application went to the background (true) or came back (false), after the scripts heard it.
    virtual void applicationPause(bool /*paused*/) {}
    virtual int order() const { return 0; }
    // The system is short of memory (a phone's low-memory warning): drop what can be loaded
    // again when it is next needed, and say how much that gave back and what it was.
    struct Released {
        size_t bytes = 0;
        std::string what;  // "3 models, 2 sounds"; empty when nothing was dropped
    };
    virtual Released releaseMemory() { return {}; }
};

}  // namespace platform
