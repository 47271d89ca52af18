#include "platform/tween/TweenSystem.h"

#include <cmath>

#include "platform/core/Log.h"
#include "platform/scene/Node.h"

namespace platform {

struct TweenSystem::Record {
    uint32_t slot = 0;
    uint32_t generation = 1;
    bool live = false;
    bool fresh = false;     // started during the current pass: first advanced in the next one
    bool started = false;   // the delay is over and the start values are read
    bool backward = false;  // on the way back of a ping-pong
    bool inCallback = false;
    Setup setup;
    TweenParams params;
    float delayLeft = 0;
    float duration = 0;
    double elapsed = 0;  // seconds into the current run
    Vector3 from, to;
};

TweenSystem::TweenSystem(Engine& engine) : engine_(engine) {}
TweenSystem::~TweenSystem() = default;

TweenHandle TweenSystem::start(Setup setup, TweenParams params) {
    if (!setup.node) return {};
    uint32_t slot;
    if (!free_.empty()) {
        slot = free_.back();
        free_.pop_back();
    } else {
        slot = static_cast<uint32_t>(slots_.size());
        slots_.push_back(std::make_unique<Record>());
        slots_.back()->slot = slot;
        // Room for every slot to come back, so ending a tween never allocates.
        free_.reserve(slots_.size());
    }
    Record& r = *slots_[slot];
    r.live = true;
    r.fresh = updating_;
    r.started = false;
    r.backward = false;
    r.setup = std::move(setup);
    r.params = std::move(params);
    r.delayLeft = std::max(0.0f, r.params.delay);
    r.duration = 0;
    r.elapsed = 0;
    return {slot, r.generation};
}

void TweenSystem::finish(Record& r) {
    if (!r.live) return;
    r.live = false;
    // A tween ended from its own callback is released once the callback has returned.
    if (r.inCallback) return;
    r.params.onComplete = nullptr;
    r.setup.sharedFadeTarget.reset();
    r.setup.node.reset();
    if (++r.generation == 0) r.generation = 1;
    free_.push_back(r.slot);
}

bool TweenSystem::stop(TweenHandle handle) {
    if (!handle.valid() || handle.slot >= slots_.size()) return false;
    Record& r = *slots_[handle.slot];
    if (!r.live || r.generation != handle.generation) return false;
    const bool hadNode = static_cast<bool>(r.setup.node);  // one whose node went had ended already
    finish(r);
    return hadNode;
}

int TweenSystem::stopAll(const Node* node) {
    int n = 0;
    for (auto& r : slots_)
        if (r->live && node && r->setup.node == node) {
            finish(*r);
            ++n;
        }
    return n;
}

bool TweenSystem::isRunning(TweenHandle handle) const {
    if (!handle.valid() || handle.slot >= slots_.size()) return false;
    const Record& r = *slots_[handle.slot];
    return r.live && r.generation == handle.generation && r.setup.node;
}

int TweenSystem::count(const Node* node) const {
    int n = 0;
    for (auto& r : slots_)
        if (r->live && node && r->setup.node == node) ++n;
    return n;
}

int TweenSystem::runningCount() const {
    int n = 0;
    for (auto& r : slots_)
        if (r->live && r->setup.node) ++n;
    return n;
}

void TweenSystem::frameUpdate(float dt) { advance(dt, engine_.time().unscaledDeltaTime); }

void TweenSystem::advance(float scaledDt, float unscaledDt) {
    updating_ = true;
    for (size_t i = 0; i < slots_.size(); ++i) {
        Record& r = *slots_[i];
        if (!r.live || r.fresh) continue;
        Node* node = r.setup.node.get();
        if (!node) {
            finish(r);  // its node has gone: ends without a callback
            continue;
        }
        if (!node->activeInHierarchy()) continue;
        advanceOne(r, r.params.ignoreTimeScale ? unscaledDt : scaledDt);
    }
    for (auto& r : slots_) r->fresh = false;
    updating_ = false;
}

// Reads the start values and the length of the run.
void TweenSystem::beginRun(Record& r) {
    Node& n = *r.setup.node.get();  // advance() saw it alive, and nothing ran since
    const Vector3& v = r.setup.value;
    float distance = 0;
    switch (r.setup.kind) {
        case Kind::RotateBy:
            r.from = n.localEulerAngles();
            r.to = r.from + v * 360.0f;
            break;
        case Kind::ScaleBy:
            r.from = n.localScale();
            r.to = Vector3::scale(r.from, v);
            break;
        case Kind::ScaleTo:
            r.from = n.localScale();
            r.to = v;
            break;
        case Kind::MoveTo:
        case Kind::MoveToLocal:
            r.from = r.setup.kind == Kind::MoveTo ? n.position() : n.localPosition();
            r.to = r.from;
            for (int a = 0; a < 3; ++a)
                if (r.setup.axes & (1u << a)) r.to[a] = v[a];
            break;
        case Kind::PunchScale:
            r.from = n.localScale();
            r.to = r.from + v;
            distance = v.magnitude();
            break;
        case Kind::Fade: {
            Fadeable* f = r.setup.fadeShared ? r.setup.sharedFadeTarget.lock().get() : r.setup.fadeTarget;
            r.from = {f ? f->alpha() : 0.0f, 0, 0};
            r.to = {v.x, 0, 0};
            break;
        }
    }
    if (r.setup.kind != Kind::PunchScale) distance = (r.to - r.from).magnitude();
    if (r.params.speed > 0)
        r.duration = distance / r.params.speed;
    else
        r.duration = std::max(0.0f, r.params.time);
    if (!std::isfinite(r.duration)) r.duration = 0;
    r.started = true;
}

// Writes the value at `linear` (share of the run's time); false when the target has gone.
bool TweenSystem::apply(Record& r, float linear) {
    float s = r.backward ? 1.0f - linear : linear;
    float p = r.setup.kind == Kind::PunchScale ? punch(s) : ease(r.params.ease, s);
    Node* node = r.setup.node.get();  // a callback may have ended the scene meanwhile
    if (!node) return false;
    Node& n = *node;
    switch (r.setup.kind) {
        case Kind::RotateBy: n.setLocalEulerAngles(r.from + (r.to - r.from) * p); break;
        case Kind::ScaleBy:
        case Kind::ScaleTo: n.setLocalScale(r.from + (r.to - r.from) * p); break;
        case Kind::PunchScale: n.setLocalScale(r.from + r.setup.value * p); break;
        case Kind::MoveTo:
        case Kind::MoveToLocal: {
            // Only the moved axes are written, so other motion of the node goes on.
            bool world = r.setup.kind == Kind::MoveTo;
            Vector3 pos = world ? n.position() : n.localPosition();
            for (int a = 0; a < 3; ++a)
                if (r.setup.axes & (1u << a)) pos[a] = r.from[a] + (r.to[a] - r.from[a]) * p;
            if (world)
                n.setPosition(pos);
            else
                n.setLocalPosition(pos);
            break;
        }
        case Kind::Fade: {
            if (r.setup.fadeShared) {
                auto f = r.setup.sharedFadeTarget.lock();
                if (!f) return false;
                f->setAlpha(r.from.x + (r.to.x - r.from.x) * p);
            } else {
                r.setup.fadeTarget->setAlpha(r.from.x + (r.to.x - r.from.x) * p);
            }
            break;
        }
    }
    return true;
}

void TweenSystem::complete(Record& r) {
    if (!r.params.onComplete) return;
    r.inCallback = true;
    r.params.onComplete();
    r.inCallback = false;
    if (!r.live) {
        r.live = true;  // finish() left the release for now
        finish(r);
    }
}

void TweenSystem::advanceOne(Record& r, float dt) {
    if (!r.started) {
        r.delayLeft -= dt;
        if (r.delayLeft > 0) return;
        dt = -r.delayLeft;  // the rest of the frame already counts toward the run
        r.delayLeft = 0;
        beginRun(r);
    }
    r.elapsed += dt;
    // A long frame may span several runs of a looping tween; each end still reports.
    for (int guard = 0; r.live; ++guard) {
        if (r.duration > 0 && r.elapsed < r.duration) {
            if (!apply(r, static_cast<float>(r.elapsed / r.duration))) finish(r);
            return;
        }
        if (!apply(r, 1.0f)) {
            finish(r);
            return;
        }
        if (r.params.loop == LoopType::None) {
            r.inCallback = true;  // keep the callback alive past the release below
            r.live = false;
            if (r.params.onComplete) r.params.onComplete();
            r.inCallback = false;
            r.live = true;
            finish(r);
            return;
        }
        if (r.params.loop == LoopType::PingPong) r.backward = !r.backward;
        complete(r);
        if (r.duration <= 0 || guard >= 1000) {
            r.elapsed = 0;
            return;
        }
        r.elapsed -= r.duration;
    }
}

}  // namespace platform
