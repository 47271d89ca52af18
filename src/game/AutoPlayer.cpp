#include "game/AutoPlayer.h"

#include <algorithm>
#include <cstdio>
#include <cmath>
#include <limits>
#include <vector>

#include "platform/app/Engine.h"
#include "platform/assets/NodeExtras.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Physics.h"
#include "run/ControllerScript.h"
#include "run/InGameScript.h"
#include "run/RunLayers.h"

namespace game {
namespace {

using platform::Node;
using platform::Vector3;

enum class Answer { Jump, Slide, Dodge };

struct Threat {
    float ahead;   // x distance from the runner to the threat's near side
    float farEnd;  // x distance to its far side
    float zMin, zMax;
    Answer answer;
    bool jumpable;
};

constexpr float kLaneSpacing = 16;
constexpr float kBodyHalfWidth = 4.5f;

Answer answerFor(Node* obstacle, bool& jumpable) {
    auto* extras = obstacle->getComponent<platform::NodeExtras>();
    const std::string& avoid = extras ? extras->data["avoid"].asString() : std::string();
    jumpable = extras && extras->data["jumpable"].asBool(false);
    if (avoid == "jump") return Answer::Jump;
    if (avoid == "slide") return Answer::Slide;
    return Answer::Dodge;
}

// z of lane `lane` at the runner's x, from its current sideways position.
float laneZ(const run::ControllerScript& c, const Vector3& at, int lane) {
    return at.z - (lane - c.fCurrentStrafePosition) * kLaneSpacing * (c.CurrentDirection.x >= 0 ? 1.0f : -1.0f);
}

// Whether a threat lies in the lane whose z at the runner is `z`; on a curve the lane drifts
// sideways by `slope` per unit ahead.
bool inLane(const Threat& t, float z, float slope) {
    float at = z + slope * std::max(0.0f, t.ahead);
    return t.zMax > at - kBodyHalfWidth && t.zMin < at + kBodyHalfWidth;
}

// Distance ahead to the first gap in the ground along the lane, or infinity.
float pitAhead(const run::ControllerScript& c, const Vector3& at, float z, float range) {
    float slope = std::fabs(c.CurrentDirection.x) > 1e-3f ? c.CurrentDirection.z / c.CurrentDirection.x : 0;
    for (float d = 8; d <= range; d += 4) {
        Vector3 p(at.x + d, at.y, z + slope * d);
        if (!platform::Physics::lineCast(p + Vector3(0, 30, 0), p + Vector3(0, -40, 0), run::RunLayers::kGroundMask))
            return d;
    }
    return std::numeric_limits<float>::infinity();
}

}  // namespace

void AutoPlayer::refresh(platform::Engine& engine) {
    if (!listening_) {
        engine.scenes().addSceneLoadedListener([this](const std::string&) { stale_ = true; });
        listening_ = true;
    }
    stale_ = false;
    obstacles_.clear();
    player_ = engine.find("Player");
    pool_ = engine.find("PFHandlesGroup");
    Node* pool = pool_;
    poolSize_ = pool ? pool->childCount() : 0;
    for (size_t i = 0; pool && i < pool->childCount(); ++i) {
        Node* n = pool->child(i);
        auto* box = n->getComponent<platform::BoxCollider>();
        if (!box || box->layer() != run::RunLayers::kObstacle) continue;
        bool jumpable = false;
        Answer answer = answerFor(n, jumpable);
        obstacles_.push_back({n, box, static_cast<int>(answer), jumpable || answer == Answer::Jump});
    }
}

std::string AutoPlayer::describe(platform::Engine& engine) {
    Node* player = engine.find("Player");
    auto* c = player ? player->getComponent<run::ControllerScript>() : nullptr;
    if (!c) return "no runner";
    Vector3 at = player->position();
    char buf[200];
    std::snprintf(buf, sizeof buf, "runner at (%.0f, %.1f, %.1f) lane %d strafe %.2f air %d duck %d", at.x, at.y, at.z,
                  c->iLanePosition, c->fCurrentStrafePosition, c->bInAir, c->bInDuck);
    std::string out = buf;
    Node* pool = engine.find("PFHandlesGroup");
    for (size_t i = 0; pool && i < pool->childCount(); ++i) {
        Node* n = pool->child(i);
        auto* box = n->getComponent<platform::BoxCollider>();
        if (!n->activeInHierarchy() || !box || box->layer() != run::RunLayers::kObstacle) continue;
        auto b = box->worldBounds();
        if (b.max.x < at.x - 15 || b.min.x > at.x + 30) continue;
        std::snprintf(buf, sizeof buf, "; %s x %.0f..%.0f y %.0f..%.0f z %.0f..%.0f", n->name().c_str(), b.min.x - at.x,
                      b.max.x - at.x, b.min.y, b.max.y, b.min.z, b.max.z);
        out += buf;
    }
    return out;
}

void AutoPlayer::poll(platform::Engine& engine, platform::InputState& state) {
    if (inner_) inner_->poll(engine, state);
    // The pools are built when the generator starts, after the scene loads.
    if (stale_ || (pool_ && pool_->childCount() != poolSize_)) refresh(engine);
    Node* player = player_;
    if (!player) return;
    auto* c = player->getComponent<run::ControllerScript>();
    auto* s = player->getComponent<run::InGameScript>();
    if (!c || !s || s->isGamePaused() || s->isEnergyZero() || !c->bControlsEnabled) return;
    double now = engine.time().time;
    if (now < busyUntil_) return;

    Vector3 at = player->position();
    // Look ahead as far as the next second and a half takes the runner.
    float speed = std::max(150.0f, c->fCurrentWalkSpeed);
    // Threats within reach this frame; the buffer is kept between frames.
    scratch_.resize(obstacles_.size() * sizeof(Threat));
    Threat* begin = reinterpret_cast<Threat*>(scratch_.data());
    size_t count = 0;
    for (const Obstacle& o : obstacles_) {
        if (!o.node->activeInHierarchy()) continue;
        auto b = o.box->worldBounds();
        float ahead = b.min.x - at.x, farEnd = b.max.x - at.x;
        if (farEnd < -12 || ahead > 260) continue;
        begin[count++] = {ahead, farEnd, b.min.z, b.max.z, static_cast<Answer>(o.answer), o.jumpable};
    }
    struct Span {
        Threat* b;
        Threat* e;
        Threat* begin() const { return b; }
        Threat* end() const { return e; }
    } threats{begin, begin + count};
    int lane = c->iLanePosition;
    float z = laneZ(*c, at, lane);
    float slope = std::fabs(c->CurrentDirection.x) > 1e-3f ? c->CurrentDirection.z / c->CurrentDirection.x : 0;

    const Threat* next = nullptr;
    for (auto& t : threats)
        if (t.farEnd > -6 && inLane(t, z, slope) && (!next || t.ahead < next->ahead)) next = &t;
    float pit = c->bInAir ? std::numeric_limits<float>::infinity() : pitAhead(*c, at, z, 0.5f * speed);

    auto press = [&](platform::Key k) { state.pressKey(k); };
    // A pit comes first if it is nearer than the next obstacle.
    if (pit < 40 && (!next || pit < next->ahead)) {
        if (!c->bInAir && !c->bInDuck) {
            press(platform::Key::Up);
            ++jumps;
            busyUntil_ = now + 0.2;
        }
        return;
    }
    if (!next) return;
    float jumpAt = 0.22f * speed, slideAt = 0.16f * speed, dodgeAt = 0.75f * speed;
    if (next->answer == Answer::Dodge || (next->ahead > dodgeAt * 0.6f && next->ahead < dodgeAt)) {
        if (next->ahead > dodgeAt) return;
        // Move to the free lane with the most room ahead.
        int best = lane;
        float bestRoom = next->ahead;
        for (int candidate : {lane - 1, lane + 1}) {
            if (candidate < -1 || candidate > 1) continue;
            float cz = laneZ(*c, at, candidate);
            float room = std::numeric_limits<float>::infinity();
            for (auto& t : threats)
                if (t.farEnd > -12 && inLane(t, cz, slope)) room = std::min(room, t.ahead);
            if (pitAhead(*c, at, cz, 0.3f * speed) < 0.3f * speed) room = std::min(room, 1.0f);
            if (room > bestRoom + 20) {
                best = candidate;
                bestRoom = room;
            }
        }
        if (best != lane) {
            press(best > lane ? platform::Key::Right : platform::Key::Left);
            ++dodges;
            busyUntil_ = now + 0.25;
            return;
        }
        if (next->answer == Answer::Dodge && !next->jumpable) return;  // nowhere to go
    }
    bool jump = next->answer == Answer::Jump || (next->answer == Answer::Dodge && next->jumpable);
    if (jump && next->ahead < jumpAt && !c->bInAir) {
        press(platform::Key::Up);
        ++jumps;
        busyUntil_ = now + 0.3;
    } else if (next->answer == Answer::Slide && next->ahead < slideAt && !c->bInDuck && !c->bInAir) {
        press(platform::Key::Down);
        ++slides;
        busyUntil_ = now + 0.3;
    }
}

}  // namespace game
