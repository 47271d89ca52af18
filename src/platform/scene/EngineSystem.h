#pragma once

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
    virtual int order() const { return 0; }
};

}  // namespace platform
