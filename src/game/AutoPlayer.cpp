#include "game/AutoPlayer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

#include "platform/assets/NodeExtras.h"
#include "platform/core/Time.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Physics.h"
#include "platform/scene/Engine.h"
#include "run/ControllerScript.h"
#include "run/InGameScript.h"
#include "run/RunLayers.h"
#include "run/RunTuning.h"

namespace game {
namespace {

using platform::Node;
using platform::Vector3;

enum class Answer { Jump, Slide, Dodge };

using Threat = AutoPlayer::Threat;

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
    return at.z - (lane - c.fCurrentStrafePosition) * run::RunTuning::kLaneSpacing *
                      (c.CurrentDirection.x >= 0 ? 1.0f : -1.0f);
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

// Seconds after take-off until a jump is `height` above the ground (the rise in RunTuning).
float riseTime(float height) {
    using T = run::RunTuning;
    constexpr float a = T::kJumpGravity / 2;
    float disc = T::kJumpPush * T::kJumpPush - 4.0f * a * T::kJumpHeightScale * std::max(0.0f, height);
    return disc <= 0 ? 0.37f : (T::kJumpPush - std::sqrt(disc)) / (2 * a);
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
    // Room for every obstacle at once, so that no frame of a run grows the list.
    threats_.reserve(obstacles_.size());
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
    threats_.clear();
    for (const Obstacle& o : obstacles_) {
        if (!o.node->activeInHierarchy()) continue;
        auto b = o.box->worldBounds();
        float ahead = b.min.x - at.x, farEnd = b.max.x - at.x;
        if (farEnd < -12 || ahead > 260) continue;
        threats_.push_back({ahead, farEnd, b.min.z, b.max.z, b.max.y, o.answer, o.jumpable});
    }
    const std::vector<Threat>& threats = threats_;
    const int lane = c->iLanePosition;
    const float slope = std::fabs(c->CurrentDirection.x) > 1e-3f ? c->CurrentDirection.z / c->CurrentDirection.x : 0;
    constexpr float kNone = std::numeric_limits<float>::infinity();

    // What each lane holds: its first threat ahead, the first gap in its ground, and whether
    // something stands right beside the runner there (moving in would touch it).
    struct LaneView {
        const Threat* first = nullptr;
        float firstAhead = kNone;
        float pit = kNone;
        bool besideBlocked = false;
    } lanes[3];
    for (int l = -1; l <= 1; ++l) {
        LaneView& v = lanes[l + 1];
        float lz = laneZ(*c, at, l);
        for (const Threat& t : threats) {
            if (!inLane(t, lz, slope)) continue;
            // Moving in takes a fifth of a second: the new lane must be clear for that long.
            if (l != lane && t.ahead < 0.35f * speed && t.farEnd > -12) v.besideBlocked = true;
            if (t.farEnd > -6 && t.ahead < v.firstAhead) {
                v.first = &t;
                v.firstAhead = t.ahead;
            }
        }
        // Only near gaps count: farther out, on a curve, the straight look-ahead leaves the road.
        v.pit = pitAhead(*c, at, lz, 56);
    }
    const LaneView& here = lanes[lane + 1];
    auto press = [&](platform::Key k, int& counter, double busy) {
        state.pressKey(k);
        ++counter;
        busyUntil_ = now + busy;
    };

    // A gap in the ground comes first when it is nearer than the next obstacle.
    if (!c->bInAir && here.pit < 40 && here.pit < here.firstAhead) {
        press(platform::Key::Up, jumps, 0.2);
        return;
    }
    // Head for a lane with clearly more room once the present one gets crowded.
    // Too late to leave the lane once the obstacle is this near: answer it in place then.
    const float roomHere = std::min(here.firstAhead, here.pit);
    if (roomHere < 0.9f * speed && roomHere > 0.3f * speed) {
        int best = lane;
        float bestRoom = roomHere;
        for (int candidate : {lane - 1, lane + 1}) {
            if (candidate < -1 || candidate > 1) continue;
            const LaneView& v = lanes[candidate + 1];
            float room = std::min(v.firstAhead, v.pit);
            if (!v.besideBlocked && room > bestRoom + 30) {
                best = candidate;
                bestRoom = room;
            }
        }
        if (best != lane) {
            press(best > lane ? platform::Key::Right : platform::Key::Left, dodges, 0.1);
            return;
        }
    }
    const Threat* next = here.first;
    if (!next) return;
    const Answer answer = static_cast<Answer>(next->answer);
    if (c->bInAir) {
        // A bar ahead while coming down: dive, which lands in a slide.
        if (answer == Answer::Slide && !c->bDiveFlag && next->ahead < 0.35f * speed && next->ahead > 8)
            press(platform::Key::Down, slides, 0.2);
        return;
    }
    // Otherwise answer in place, as late as is safe, so the landing comes early. A jump is timed
    // by the obstacle's height: the front of the runner must be above its top when it gets there.
    const float ground = at.y - 0.6f;
    // A jump carries the runner forward faster than the walk speed.
    const float jumpSpeed =
        std::max(speed, c->fCurrentForwardSpeed / std::max(1e-3f, platform::Time::fixedDeltaTime())) +
        run::RunTuning::kJumpForwardBonus;
    const float jumpAt = 12 + jumpSpeed * (riseTime(next->top - ground + 1.0f) + 0.05f);
    const float slideAt = 0.16f * speed;
    bool jump = answer == Answer::Jump || (answer == Answer::Dodge && next->jumpable);
    if (jump && next->ahead < jumpAt) {
        press(platform::Key::Up, jumps, 0.3);
    } else if (answer == Answer::Slide && next->ahead < slideAt && !c->bInDuck) {
        press(platform::Key::Down, slides, 0.1);
    }
}

}  // namespace game
