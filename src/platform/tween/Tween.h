#pragma once
// The tweening facility: rotate, scale, move, punch-scale and fade a node (or its Fadeable)
// over time, with a delay, an easing curve, a loop type and a completion callback.
//
//   Tween::rotateBy(titleBG, {0, 0, -1}, {.time = 15, .ease = Ease::Linear, .loop = LoopType::Loop});
//   Tween::moveTo(banner, Axis::Y, 0.85f, {.onComplete = [=] { resetPosition(); }});
//
// A tween belongs to its node: it ends, without its callback, when the node is destroyed, and
// stands still while the node is inactive. Several tweens may run on one node; two that drive
// the same property take turns writing it, the one started later writing last.
//
// Duration: `time` seconds per run, or, with `speed` > 0, the distance of the run ÷ speed,
// measured when the run starts (after the delay):
//   rotateBy    degrees per second along the Euler change (turns × 360)
//   scaleBy/To  scale units per second along the change of the local scale vector
//   moveTo      world (moveToLocal: parent) units per second along the change of the moved axes
//   punchScale  scale units per second along the punch amount
//   fadeTo      alpha per second
// Runs of no length finish in their first update.
//
// Loop types: None runs once and then calls onComplete and ends; Loop restarts from the start
// values after each run; PingPong runs forth and back (the way back retraces the eased curve).
// Looping tweens never end by themselves; they call onComplete at the end of every run (for
// PingPong each way) and run until stopped.
//
// Time: the scaled frame time (the engine's deltaTime), or the unscaled one with
// ignoreTimeScale. The delay counts in the same clock and applies before the first run only.
// TweenSystem advances all tweens once per frame, after the scripts' update and animation.
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/core/Math.h"
#include "platform/tween/Ease.h"
#include "platform/tween/Fadeable.h"

namespace platform {

class Node;

enum class LoopType { None, Loop, PingPong };
enum class Axis { X, Y, Z };

struct TweenParams {
    float time = 1.0f;   // seconds of one run, when speed is 0
    float speed = 0.0f;  // > 0: one run lasts distance ÷ speed (units per kind above)
    float delay = 0.0f;  // seconds before the first run; start values are read after it
    Ease ease = Ease::OutExpo;
    LoopType loop = LoopType::None;
    bool ignoreTimeScale = false;
    std::function<void()> onComplete;  // the completion message
};

// Names one tween; stays safe to use after the tween has ended (it then names nothing).
struct TweenHandle {
    uint32_t slot = 0;
    uint32_t generation = 0;  // 0: no tween
    bool valid() const { return generation != 0; }
    bool operator==(const TweenHandle&) const = default;
};

class Tween {
public:
    // A null node (or a fade without target) starts nothing, logs a warning and gives an
    // invalid handle.

    // Adds turns × 360 degrees to the local Euler angles.
    static TweenHandle rotateBy(Node* node, const Vector3& turns, TweenParams params = {});
    // Local scale to (start scale × factor, per axis).
    static TweenHandle scaleBy(Node* node, const Vector3& factor, TweenParams params = {});
    static TweenHandle scaleTo(Node* node, const Vector3& scale, TweenParams params = {});
    // World position to the target; the axis forms move one coordinate and leave the others.
    static TweenHandle moveTo(Node* node, const Vector3& position, TweenParams params = {});
    static TweenHandle moveTo(Node* node, Axis axis, float value, TweenParams params = {});
    static TweenHandle moveToLocal(Node* node, const Vector3& position, TweenParams params = {});
    static TweenHandle moveToLocal(Node* node, Axis axis, float value, TweenParams params = {});
    // Local scale = start + amount × punch(t): a springy bump that settles back. No easing.
    static TweenHandle punchScale(Node* node, const Vector3& amount, TweenParams params = {});
    // Alpha of the first Fadeable component of the node.
    static TweenHandle fadeTo(Node* node, float alpha, TweenParams params = {});
    // Alpha of a target held elsewhere (a material): the tween also ends when it expires.
    static TweenHandle fadeTo(Node* owner, std::shared_ptr<Fadeable> target, float alpha, TweenParams params = {});
    // Alpha of a target that lives at least as long as `owner` (or until the tween is stopped).
    static TweenHandle fadeTo(Node* owner, Fadeable* target, float alpha, TweenParams params = {});

    // Ends a tween without its callback; false if it had already ended.
    static bool stop(TweenHandle handle);
    // Ends every tween of the node; the number ended.
    static int stopAll(Node* node);
    static bool isRunning(TweenHandle handle);
    static int count(const Node* node);
};

}  // namespace platform
