#pragma once
// A game script: a component whose handlers the engine calls.
//
// Lifecycle, in this order: awake (once, when its scene has been built or, for a script added
// later, at the start of the next frame; only once its node is active), start (once, before its
// first fixed or per-frame update), then every frame fixedUpdate (per fixed step), update and
// lateUpdate while the script is enabled and its node active in the hierarchy; onDestroy when
// its node is destroyed. Scripts run in their execution order (lower first), then in the order
// they were added, so a scene builder decides who starts first.
#include <cstdint>
#include <string_view>
#include <typeinfo>

#include "platform/scene/Component.h"
#include "platform/scene/Routine.h"

namespace platform {

struct Collision;

using RoutineId = uint64_t;

class Script : public Component {
public:
    virtual void awake() {}
    virtual void start() {}
    // A script that does not override one of these three is called once and then passed over:
    // the empty handler marks it so. An override therefore never calls the base handler.
    virtual void fixedUpdate() { handlers_ &= ~kFixedUpdate; }
    virtual void update() { handlers_ &= ~kUpdate; }
    virtual void lateUpdate() { handlers_ &= ~kLateUpdate; }
    virtual void onCollisionEnter(const Collision&) {}
    // True when the application goes to the background, false when it comes back.
    virtual void onApplicationPause(bool) {}
    virtual void onApplicationQuit() {}
    virtual void onDestroy() {}

    // Set before the scene's scripts start; lower runs first.
    int executionOrder = 0;

    RoutineId startRoutine(Routine routine);
    void stopRoutine(RoutineId id);
    void stopAllRoutines();

    bool started() const { return started_; }

    // Peers found once at start: the T on the node named `nameOrPath` (Engine::find), or on
    // `on` (which may be null; `nodeName` names it in the message). Missing, it is null and the
    // log says `Class: no T on "node"`, with this script's class and T's. Defined in Node.h.
    template <class T>
    T* require(std::string_view nameOrPath) const;
    template <class T>
    T* require(Node* on, std::string_view nodeName) const;

    // A class's name without its namespace, as messages show it ("run::InGameScript" → "InGameScript").
    static std::string className(const std::type_info& type);

private:
    void reportMissing(const std::type_info& wanted, std::string_view nodeName) const;
    Node* findNode(std::string_view nameOrPath) const;

    friend class Engine;
    enum : uint8_t { kFixedUpdate = 1, kUpdate = 2, kLateUpdate = 4 };
    uint8_t handlers_ = kFixedUpdate | kUpdate | kLateUpdate;  // the per-frame handlers it may have
    uint64_t sequence_ = 0;
    bool awoken_ = false;
    bool started_ = false;
    bool registered_ = false;
};

}  // namespace platform
