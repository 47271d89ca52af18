/*
 * Turns static tween calls into TweenSystem::Setup records and passes them on. A starter packs its
 * kind, value and axes with setup(), and startOn() adds the node's handle and starts the tween in
 * the system of that node's engine. The node's transform and alpha are not read here; TweenSystem
 * reads them when the run begins. Calls that take a node look in that node's engine, while calls
 * that take a handle use the current engine, since a handle holds only a slot and a generation.
 */
#include "platform/tween/Tween.h"

#include "platform/core/Log.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Node.h"
#include "platform/tween/TweenSystem.h"

namespace platform {

namespace {

using Kind = TweenSystem::Kind;

TweenHandle startOn(Node* node, TweenSystem::Setup setup, TweenParams&& params, const char* what) {
    if (!node || !node->engine()) {
        Log::warning(std::string("Tween: ") + what + " without a node");
        return {};
    }
    // The tween keeps a handle, not the pointer, so TweenSystem can notice that the node has gone
    // and end the tween.
    setup.node = node->handle();
    return node->engine()->system<TweenSystem>().start(std::move(setup), std::move(params));
}

TweenSystem::Setup setup(Kind kind, const Vector3& value, uint8_t axes = 7) {
    TweenSystem::Setup s;
    s.kind = kind;
    s.value = value;
    s.axes = axes;
    return s;
}

// The other two coordinates are placeholders: the axis mask from bit() keeps beginRun() and
// apply() from using them.
Vector3 onAxis(Axis axis, float value) {
    Vector3 v;
    v[static_cast<int>(axis)] = value;
    return v;
}

// Axis::Y gives 1 << 1 = 2, the bit that TweenSystem tests for index 1; the enumerators must stay
// in x, y, z order.
uint8_t bit(Axis axis) { return static_cast<uint8_t>(1u << static_cast<int>(axis)); }

TweenSystem* currentSystem() {
    Engine* e = Engine::current();
    return e ? e->findSystem<TweenSystem>() : nullptr;
}

}  // namespace

TweenHandle Tween::rotateBy(Node* node, const Vector3& turns, TweenParams params) {
    return startOn(node, setup(Kind::RotateBy, turns), std::move(params), "rotateBy");
}

TweenHandle Tween::scaleBy(Node* node, const Vector3& factor, TweenParams params) {
    return startOn(node, setup(Kind::ScaleBy, factor), std::move(params), "scaleBy");
}

TweenHandle Tween::scaleTo(Node* node, const Vector3& scale, TweenParams params) {
    return startOn(node, setup(Kind::ScaleTo, scale), std::move(params), "scaleTo");
}

TweenHandle Tween::moveTo(Node* node, const Vector3& position, TweenParams params) {
    return startOn(node, setup(Kind::MoveTo, position), std::move(params), "moveTo");
}

TweenHandle Tween::moveTo(Node* node, Axis axis, float value, TweenParams params) {
    return startOn(node, setup(Kind::MoveTo, onAxis(axis, value), bit(axis)), std::move(params), "moveTo");
}

TweenHandle Tween::moveToLocal(Node* node, const Vector3& position, TweenParams params) {
    return startOn(node, setup(Kind::MoveToLocal, position), std::move(params), "moveToLocal");
}

TweenHandle Tween::moveToLocal(Node* node, Axis axis, float value, TweenParams params) {
    return startOn(node, setup(Kind::MoveToLocal, onAxis(axis, value), bit(axis)), std::move(params), "moveToLocal");
}

TweenHandle Tween::punchScale(Node* node, const Vector3& amount, TweenParams params) {
    return startOn(node, setup(Kind::PunchScale, amount), std::move(params), "punchScale");
}

TweenHandle Tween::fadeTo(Node* node, float alpha, TweenParams params) {
    Fadeable* target = node ? node->getComponent<Fadeable>() : nullptr;
    // A null node passes this check and is refused by the overload below, whose target is then
    // null as well.
    if (node && !target) {
        Log::warning("Tween: fadeTo on \"" + node->path() + "\", which has nothing to fade");
        return {};
    }
    return fadeTo(node, target, alpha, std::move(params));
}

TweenHandle Tween::fadeTo(Node* owner, std::shared_ptr<Fadeable> target, float alpha, TweenParams params) {
    if (!target) {
        Log::warning("Tween: fadeTo without a target");
        return {};
    }
    auto s = setup(Kind::Fade, {alpha, 0, 0});
    // The setup stores a weak pointer, so the tween does not keep the target alive.
    s.sharedFadeTarget = target;
    // Tells TweenSystem to lock the weak pointer and end the tween once it has expired, instead of
    // using the raw fadeTarget.
    s.fadeShared = true;
    return startOn(owner, std::move(s), std::move(params), "fadeTo");
}

TweenHandle Tween::fadeTo(Node* owner, Fadeable* target, float alpha, TweenParams params) {
    // Null has to be refused here, because apply() calls setAlpha() through the raw pointer
    // without checking it.
    if (!target) {
        Log::warning("Tween: fadeTo without a target");
        return {};
    }
    auto s = setup(Kind::Fade, {alpha, 0, 0});
    s.fadeTarget = target;
    return startOn(owner, std::move(s), std::move(params), "fadeTo");
}

bool Tween::stop(TweenHandle handle) {
    TweenSystem* sys = currentSystem();
    return sys && sys->stop(handle);
}

int Tween::stopAll(Node* node) {
    TweenSystem* sys = node && node->engine() ? node->engine()->findSystem<TweenSystem>() : nullptr;
    return sys ? sys->stopAll(node) : 0;
}

bool Tween::isRunning(TweenHandle handle) {
    TweenSystem* sys = currentSystem();
    return sys && sys->isRunning(handle);
}

int Tween::count(const Node* node) {
    TweenSystem* sys = node && node->engine() ? node->engine()->findSystem<TweenSystem>() : nullptr;
    return sys ? sys->count(node) : 0;
}

}  // namespace platform
