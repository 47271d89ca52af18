#pragma once
// Something that completes over several frames (a scene load, a resource load, a web request).
// Routines can wait for it.

namespace platform {

class AsyncOperation {
public:
    virtual ~AsyncOperation() = default;
    virtual bool isDone() const = 0;
    // From 0 to 1; 1 once done.
    virtual float progress() const { return isDone() ? 1.0f : 0.0f; }
};

}  // namespace platform
