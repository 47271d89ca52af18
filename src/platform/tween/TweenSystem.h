#pragma once
// Runs the tweens of one engine: engine.system<TweenSystem>(). Tween (Tween.h) is the facade
// the game uses; this class keeps the tweens in reusable slots, so a frame allocates nothing.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/scene/Engine.h"
#include "platform/scene/NodeHandle.h"
#include "platform/tween/Tween.h"

namespace platform {

class TweenSystem : public EngineSystem {
public:
    enum class Kind { RotateBy, ScaleBy, ScaleTo, MoveTo, MoveToLocal, PunchScale, Fade };

    // What to start: the kind, the node, the amount (turns, factor, target, punch amount or,
    // for a fade, the target alpha in x) and, for moves, the axes moved (bits 1 x, 2 y, 4 z).
    struct Setup {
        Kind kind = Kind::MoveTo;
        NodeHandle node;
        Vector3 value;
        uint8_t axes = 7;
        Fadeable* fadeTarget = nullptr;
        std::weak_ptr<Fadeable> sharedFadeTarget;
        bool fadeShared = false;
    };

    explicit TweenSystem(Engine& engine);
    ~TweenSystem() override;
    // After animation, so a tween has the last word on a property both drive.
    int order() const override { return 10; }
    void frameUpdate(float dt) override;

    TweenHandle start(Setup setup, TweenParams params);
    bool stop(TweenHandle handle);
    int stopAll(const Node* node);
    bool isRunning(TweenHandle handle) const;
    int count(const Node* node) const;
    // Tweens of a node that has gone count as stopped at once; their slots are let go at the next
    // advance.
    int runningCount() const;

    // Advances every tween by the given clock times (frameUpdate passes the engine's).
    void advance(float scaledDt, float unscaledDt);

private:
    struct Record;
    void finish(Record& r);
    void beginRun(Record& r);
    bool apply(Record& r, float linear);
    void advanceOne(Record& r, float dt);
    void complete(Record& r);

    Engine& engine_;
    // Records keep their address, so a completion callback may start or stop tweens freely.
    std::vector<std::unique_ptr<Record>> slots_;
    std::vector<uint32_t> free_;
    bool updating_ = false;
};

}  // namespace platform
