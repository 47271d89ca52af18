#include "game/RunForecast.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/anim/ClipPlayer.h"
#include "platform/assets/NodeExtras.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Node.h"
#include "run/CheckPointsMain.h"
#include "run/ControllerScript.h"
#include "run/PatchCheckpoints.h"
#include "run/PatchesRandomizer.h"
#include "run/PowerupsMainController.h"
#include "run/RunLayers.h"
#include "run/RunTuning.h"

namespace game {

using platform::Vector2;
using platform::Vector3;

const char* botKeyName(BotKey k) {
    switch (k) {
        case BotKey::None: return "none";
        case BotKey::Jump: return "jump";
        case BotKey::Slide: return "slide";
        case BotKey::Left: return "left";
        case BotKey::Right: return "right";
    }
    return "?";
}

namespace {

// Without a box the output is left as it was. The absolute value keeps a mirrored (negative) scale
// from giving a negative half size.
void halfOf(const platform::BoxCollider* box, const Vector3& scale, float out[3]) {
    if (!box) return;
    out[0] = std::fabs(box->size().x * scale.x) * 0.5f;
    out[1] = std::fabs(box->size().y * scale.y) * 0.5f;
    out[2] = std::fabs(box->size().z * scale.z) * 0.5f;
}

}  // namespace

Vector3 RunForecast::reachAtAnyTurn(const Vector3& half) {
    // Its x and z axes stay on the unit circle of the ground plane and its y axis upright, so
    // the box reaches no farther than the diagonal of its x-z half sizes across and its own
    // half height up. The allowance (a thousandth) is far beyond the rounding of the turn and
    // of the bounds worked out from it.
    const float across = std::sqrt(half.x * half.x + half.z * half.z) * 1.001f + half.y * 1e-3f + 1e-3f;
    return {across, half.y * 1.001f + (half.x + half.z) * 1e-3f + 1e-3f, across};
}

namespace {

// floor() of a value that is no NaN, as an integer.
int64_t floorOf(float x) {
    const int64_t i = static_cast<int64_t>(x);
    return static_cast<float>(i) > x ? i - 1 : i;
}

}  // namespace

// Remembers the load count, which capture() compares to notice a new scene. The obstacle list
// holds plain pointers into the old pool, so it is marked for rebuilding too.
void RunForecast::lookUp(platform::Engine& engine) {
    held_ = true;
    sceneLoads_ = engine.scenes().loadCount();
    player_ = platform::NodeHandle(engine.find("Player"));
    front_ = platform::NodeHandle(engine.find("PlayerFrontCollider"));
    sides_ = platform::NodeHandle(engine.find("PlayerSidesCollider"));
    pool_ = platform::NodeHandle(engine.find("PFHandlesGroup"));
    listed_ = false;
}

// Keeps what stays the same about each pool child: its node, its box and the key that avoids it.
// Whether it is active is asked at each capture instead.
void RunForecast::listObstacles(platform::Node* pool) {
    listed_ = true;
    poolCount_ = pool->childCount();
    poolObstacles_.clear();
    for (size_t i = 0; i < pool->childCount(); ++i) {
        platform::Node* n = pool->child(i);
        auto* box = n->getComponent<platform::BoxCollider>();
        if (!box || box->layer() != run::RunLayers::kObstacle) continue;
        // Left stands for changing lane, and is also the answer when the node has no extras or
        // another value.
        BotKey answer = BotKey::Left;
        if (auto* extras = n->getComponent<platform::NodeExtras>()) {
            const std::string& avoid = extras->data["avoid"].asString();
            answer = avoid == "jump" ? BotKey::Jump : (avoid == "slide" ? BotKey::Slide : BotKey::Left);
        }
        poolObstacles_.push_back({n, box, answer});
    }
    // A capture adds at most one entry per listed obstacle, so filling obstacles_ needs no further
    // allocation.
    obstacles_.reserve(poolObstacles_.size());
}

bool RunForecast::capture(platform::Engine& engine, float reach) {
    if (engine_ != &engine) {
        // Another engine (or the first one): the ground of an earlier scene does not hold.
        std::fill(groundCache_.begin(), groundCache_.end(), GroundCell{});
        engine_ = &engine;
        held_ = false;
    }
    if (!held_ || engine.scenes().loadCount() != sceneLoads_) lookUp(engine);
    platform::Node* player = player_.get();
    auto* c = player ? player->getComponent<run::ControllerScript>() : nullptr;
    auto* path = player ? player->getComponent<run::CheckPointsMain>() : nullptr;
    if (!c || !path || path->CPPositions.size() < 4 || path->NextCPPositions.size() < 4) return false;
    auto* stream = player->getComponent<run::PatchesRandomizer>();

    // The curves change at a piece switch only: between, the steps taken along them hold.
    const float lengths[2] = {run::CheckPointsMain::fPathLength, run::CheckPointsMain::fNextPathLength};
    const std::vector<Vector3>* points[2] = {&path->CPPositions, &path->NextCPPositions};
    bool changed = false;
    for (int i = 0; i < 2; ++i) {
        if (points_[i] == *points[i] && std::memcmp(&length_[i], &lengths[i], sizeof lengths[i]) == 0) continue;
        points_[i] = *points[i];
        pts_[i].assign(points_[i]);
        length_[i] = lengths[i];
        changed = true;
    }
    if (changed && ++epoch_ == 0) {
        std::fill(pathSteps_.begin(), pathSteps_.end(), PathStep{});
        epoch_ = 1;
    }
    covered_ = stream ? stream->getCoveredDistance() : 0.0f;
    step_ = engine.time().fixedDeltaTime;
    dt_ = engine.time().deltaTime > 0 ? engine.time().deltaTime : 1.0f / 60;
    tuning_ = *c;

    // The slide lasts as long as its clip plays; the clip advances once per frame.
    platform::ClipPlayer* clips = nullptr;
    if (platform::Node* mesh = player->find("PlayerRotation/PlayerMesh/Prisoner"))
        clips = mesh->getComponent<platform::ClipPlayer>();
    float slideLength = 1.0f;
    if (clips)
        if (auto* st = clips->state("slide")) slideLength = st->length();
    slideClipFrames_ = std::max(1, static_cast<int>(std::ceil(slideLength / (1.4f * dt_) - 1e-4f)));
    fadeFrames_ = std::max(1, static_cast<int>(std::ceil(0.1f / dt_ - 1e-3f)));

    platform::Node* front = front_.get();
    platform::Node* sides = sides_.get();
    if (front) halfOf(front->getComponent<platform::BoxCollider>(), c->v3BNCDefaultScale, frontHalf_);
    if (sides) halfOf(sides->getComponent<platform::BoxCollider>(), c->v3BFCDefaultScale, sidesHalf_);
    // Turns worked out for other sizes do not hold.
    const float sizes[6] = {frontHalf_[0], frontHalf_[1], frontHalf_[2], sidesHalf_[0], sidesHalf_[1], sidesHalf_[2]};
    if (std::memcmp(sizes, turnSizes_, sizeof sizes) != 0) {
        std::memcpy(turnSizes_, sizes, sizeof sizes);
        if (++turnEpoch_ == 0) {
            std::fill(turns_.begin(), turns_.end(), Turn{});
            turnEpoch_ = 1;
        }
    }
    reach_[0] = reachAtAnyTurn(Vector3(frontHalf_[0], frontHalf_[1], frontHalf_[2]));
    reach_[1] = reachAtAnyTurn(Vector3(frontHalf_[0] * 0.5f, frontHalf_[1] * 0.5f, frontHalf_[2] * 0.5f));
    reach_[2] = reachAtAnyTurn(Vector3(sidesHalf_[0], sidesHalf_[1], sidesHalf_[2]));
    const float frontReach = std::max(reach_[0].x, reach_[1].x);
    sensorsBehind_ = std::min(frontOffset_.x - frontReach, sidesOffset_.x - reach_[2].x);
    sensorsAhead_ = std::max(frontOffset_.x + frontReach, sidesOffset_.x + reach_[2].x);

    RunnerState& s = now_;
    static_cast<run::RunnerMotion&>(s) = *c;
    s.patch = 0;
    s.d = c->fCurrentDistanceOnPath;
    s.frontHalved = front && front->localScale().y < c->v3BNCDefaultScale.y * 0.75f;
    s.slideFrames = 0;
    if (s.bInDuck && clips) {
        if (auto* st = clips->state("slide"); st && clips->isPlaying("slide"))
            s.slideFrames =
                std::max(0, static_cast<int>(std::ceil((st->length() - st->time()) / (1.4f * dt_) - 1e-4f)));
        if (auto* st = clips->state("slide")) s.slideAge = static_cast<int>(st->time() / (1.4f * dt_));
    }
    s.lastGroundY = c->fLastTrackGroundY;
    s.acc = static_cast<double>(engine.fixedStepFraction()) * step_;
    s.pos = player->position();
    // The turn is taken afresh in the first step, before the sensors look.
    s.dirX = 1;
    s.dirZ = 0;
    s.shield = 0;
    s.absorbed = -1;
    auto* powerups = player->getComponent<run::PowerupsMainController>();
    shielded_ = powerups && powerups->isPowerupActive(run::PowerUps::Shield);

    // The obstacles within reach, nearest first.
    obstacles_.clear();
    const float fromX = s.pos.x - 30, toX = s.pos.x + reach;
    mapped_ = false;
    mapFrom_ = fromX;
    mapTo_ = toX;
    if (platform::Node* pool = pool_.get()) {
        if (!listed_ || pool->childCount() != poolCount_) listObstacles(pool);
        for (const PoolObstacle& o : poolObstacles_) {
            if (!o.node->activeInHierarchy() || o.box->isTrigger() || !o.box->enabled()) continue;
            // Most of the pool lies far off. Every point of a box is within |centre| + |half size|
            // (scaled) of its node whatever the turn, so those are passed over before their box
            // is worked out; the small allowance keeps rounding from dropping one at the edge.
            const Vector3 at = o.node->position(), scale = o.node->lossyScale();
            const Vector3 c = o.box->center(), size = o.box->size();
            const float reachOf = Vector3(c.x * scale.x, c.y * scale.y, c.z * scale.z).magnitude() +
                                  0.5f * Vector3(size.x * scale.x, size.y * scale.y, size.z * scale.z).magnitude();
            const float slack = reachOf * 1e-3f + 0.01f;
            if (at.x + reachOf + slack < fromX || at.x - reachOf - slack > toX) continue;
            platform::OrientedBox ob = o.box->worldBox();
            platform::Aabb b = ob.bounds();
            if (b.max.x < fromX || b.min.x > toX) continue;
            obstacles_.push_back({ob, b, o.answer, o.node});
        }
    }
    std::sort(obstacles_.begin(), obstacles_.end(),
              [](const ObstacleBox& a, const ObstacleBox& b) { return a.bounds.min.x < b.bounds.min.x; });
    farthest_.clear();
    float far = -INFINITY;
    for (const ObstacleBox& o : obstacles_) farthest_.push_back(far = std::max(far, o.bounds.max.x));
    grownBy_ = NAN;
    band0_ = fromX;
    bands_.assign(static_cast<size_t>(std::max(0.0f, (toX - fromX) / kBand)) + 2, 0);
    const int lastBand = static_cast<int>(bands_.size()) - 1;
    for (const ObstacleBox& o : obstacles_) {
        // A unit more each way: far beyond the rounding of where the box falls.
        const int from = std::clamp(static_cast<int>(std::floor((o.bounds.min.x - 1 - band0_) / kBand)), 0, lastBand);
        const int to = std::clamp(static_cast<int>(std::floor((o.bounds.max.x + 1 - band0_) / kBand)), 0, lastBand);
        std::fill(bands_.begin() + from, bands_.begin() + to + 1, uint8_t{1});
    }
    return true;
}

bool RunForecast::advance(RunnerState& s, Vector2& mid, Vector3& dir) {
    const float v = s.fCurrentForwardSpeed;
    uint32_t dBits, vBits;
    std::memcpy(&dBits, &s.d, sizeof dBits);
    std::memcpy(&vBits, &v, sizeof vBits);
    uint64_t h = (static_cast<uint64_t>(dBits) << 32 | vBits) * 0x9E3779B97F4A7C15ull;
    h ^= static_cast<uint64_t>(s.patch) * 0xC2B2AE3D27D4EB4Full;
    PathStep scratch;
    PathStep& known = keepsSteps ? pathSteps_[(h >> 40) & (kPathSteps - 1)] : scratch;
    if (known.epoch == epoch_ && known.d == dBits && known.v == vBits && known.patch == s.patch) {
        s.patch = known.patchOut;
        if (s.patch >= 2) return false;
        s.d = known.dOut;
        mid = {known.midX, known.midZ};
        dir = Vector3(known.dirX, 0, known.dirZ);
        s.dirX = known.dirX;
        s.dirZ = known.dirZ;
        return true;
    }
    known.epoch = epoch_;
    known.d = dBits;
    known.v = vBits;
    known.patch = s.patch;
    // As the checkpoint path does: the switch carries the overshoot, and the step counts again.
    float percent = run::motion::pathPercent(s.d, v, length_[s.patch]);
    if (percent >= 1.0f) {
        if (s.patch >= 1) {
            s.patch = 2;
            known.patchOut = 2;
            return false;
        }
        s.d = run::motion::carryOver(s.d, v, length_[s.patch]);
        s.patch += 1;
        percent = run::motion::pathPercent(s.d, v, length_[s.patch]);
    }
    const run::CatmullRomCurve& p = pts_[s.patch];
    Vector3 at = p.point(percent);
    mid = {at.x, at.z};
    dir = p.point(percent + 0.001f) - p.point(percent - 0.001f);
    s.d = s.d + v;
    s.dirX = dir.x;
    s.dirZ = dir.z;
    known.patchOut = s.patch;
    known.dOut = s.d;
    known.midX = mid.x;
    known.midZ = mid.y;
    known.dirX = dir.x;
    known.dirZ = dir.z;
    return true;
}

bool RunForecast::castTop(const Vector3& at, float& y) {
    // The highest walkable surface at that spot (the runner's own cast starts 20 above it).
    platform::RaycastHit hit;
    ++casts_;
    // Through a copy of the ground boxes ahead, made at the plan's first cast (when the world's
    // own cast would bring its boxes up to date): it answers as the world does.
    if (!mapped_ && keepsSteps) {
        groundMap_.build(engine_->system<platform::PhysicsWorld>(), run::RunLayers::kGroundMask, mapFrom_, mapTo_);
        mapped_ = true;
    }
    const Vector3 from(at.x, at.y + 150, at.z), to(at.x, at.y - 300, at.z);
    const bool any =
        keepsSteps ? groundMap_.lineCast(from, to, hit)
                   : engine_->system<platform::PhysicsWorld>().lineCast(from, to, hit, run::RunLayers::kGroundMask);
    y = hit.point.y;
    return any;
}

bool RunForecast::ground(const RunnerState& s, const Vector3& at, float& y) {
    // Cached by whole units along the track and eighths of a lane; where the ground changes
    // within a unit (the lip of a gap, a step), the spot itself is cast.
    const float along = (s.patch == 0 ? covered_ : covered_ + length_[0]) + s.d;
    const int64_t unit = floorOf(along);
    // Eighths of a lane, rounded half away from zero and held to the cells there are.
    const float eighths = (s.fCurrentStrafePosition + 1.0f) * 8.0f;
    int strafeCell = 0;
    if (eighths >= static_cast<float>(kStrafeCells - 1)) {
        strafeCell = kStrafeCells - 1;
    } else if (eighths > 0) {
        strafeCell = static_cast<int>(eighths);
        if (eighths - static_cast<float>(strafeCell) >= 0.5f) ++strafeCell;
    }
    // A cell not yet known is cast at the spot (the next one a unit ahead along the path).
    const int64_t key = unit * kStrafeCells + strafeCell;
    GroundCell* here = &cell(strafeCell, unit);
    if (here->key != key) {
        here->key = key;
        here->hit = castTop(at, here->y);
    }
    GroundCell* next = &cell(strafeCell, unit + 1);
    if (next->key != key + kStrafeCells) {
        next->key = key + kStrafeCells;
        next->hit = castTop(at + Vector3(s.dirX, 0, s.dirZ).normalized(), next->y);
    }
    float top = here->y;
    bool any = here->hit;
    if (here->hit != next->hit || (here->hit && std::fabs(here->y - next->y) > 0.25f)) any = castTop(at, top);
    // The runner's cast reaches from 20 above it to 100 below.
    if (!any || top > s.pos.y + 20 || top < s.pos.y - 100) return false;
    y = top;
    return true;
}

// The rules' hooks as the forecast answers them: the runner's clips are frame counts, the
// ground comes from the cache, and where the runner would fall or run off the known path the
// forecast stops with that outcome.
struct RunForecast::World {
    RunForecast& f;
    RunnerState& s;
    Outcome outcome = Outcome::Fine;

    bool forwardSpeed(float&) const { return false; }
    bool advance(float, Vector2& mid, Vector3& d) {
        if (!f.advance(s, mid, d)) {
            outcome = Outcome::Beyond;
            return false;
        }
        return true;
    }
    // Arriving in the lane fades back to the run clip over 0.1 s, which ends a slide begun on
    // the way.
    void arrivedInLane() const {
        if (!s.bInAir && s.bInDuck)
            s.slideFrames = std::min(s.slideFrames, std::max(1, std::min(f.fadeFrames_, s.slideAge)));
    }
    bool ground(Vector2 at, float& y) const { return f.ground(s, Vector3(at.x, s.pos.y, at.y), y); }
    float standingY() const { return s.pos.y; }
    // A pit fall begins (the lane's edge with ground beside it is not told apart).
    bool fallsOff(Vector2, int) {
        outcome = Outcome::Pit;
        return false;
    }
    bool inPit() const { return false; }
    void diveLanded() const { slide(); }
    void jumpLanded() const {}
    // Come down below the track into a gap: the pit's floor ends it.
    bool airborne(float y, bool overGround) {
        if (overGround || y >= s.lastGroundY - 8) return true;
        outcome = Outcome::Pit;
        return false;
    }
    void grounded(float contactY) const { s.lastGroundY = contactY; }
    void place(const Vector3& p) const { s.pos = p; }
    void moved() const {}
    void landed() const {}
    void jumpStarts() const {}

    void slide() const {
        s.frontHalved = true;
        s.slideFrames = f.slideClipFrames_;
        s.slideAge = 0;
    }
    void duck() const { slide(); }
    void dive() const {}
    // The lane-change clip takes over at once: a slide under way ends next frame.
    void strafe(int) const {
        if (s.bInDuck) s.slideFrames = std::min(s.slideFrames, 1);
    }
    bool slidePlaying() const { return s.slideFrames > 0; }
    void slideEnds() const { s.frontHalved = false; }
    void runAgain() const {}
};

RunForecast::Outcome RunForecast::fixedStep(RunnerState& s, float margin, int* hit) {
    World world{*this, s, Outcome::Fine};
    if (!run::motion::fixedStep(s, tuning_, step_, s.iLanePosition, world)) return world.outcome;
    return touches(s, margin, hit);
}

void RunForecast::turnSensors(const RunnerState& s, int frontKind) const {
    // The turn changes only on curves, and runs along one take the same turns.
    uint32_t x, z;
    std::memcpy(&x, &s.dirX, sizeof x);
    std::memcpy(&z, &s.dirZ, sizeof z);
    const uint64_t dir = static_cast<uint64_t>(x) << 32 | z;
    Turn& t = turns_[((dir * 0x9E3779B97F4A7C15ull) >> 58) & (kTurns - 1)];
    const Vector3 halves[3] = {Vector3(frontHalf_[0], frontHalf_[1], frontHalf_[2]),
                               Vector3(frontHalf_[0] * 0.5f, frontHalf_[1] * 0.5f, frontHalf_[2] * 0.5f),
                               Vector3(sidesHalf_[0], sidesHalf_[1], sidesHalf_[2])};
    if (!keepsSteps || t.epoch != turnEpoch_ || t.dir != dir) {
        const float yaw = -run::motion::headingOf(Vector3(s.dirX, 0, s.dirZ));
        const platform::Quaternion turn = platform::Quaternion::euler(Vector3(0, yaw, 0));
        t.axis[0] = turn * Vector3::right();
        t.axis[1] = turn * Vector3::up();
        t.axis[2] = turn * Vector3::forward();
        for (int kind = 0; kind < 3; ++kind) {
            platform::OrientedBox box;
            for (int a = 0; a < 3; ++a) box.axis[a] = t.axis[a];
            box.half = halves[kind];
            t.extents[kind] = box.bounds().max;
        }
        t.dir = dir;
        t.epoch = turnEpoch_;
    }
    for (int kind : {frontKind, 2}) {
        for (int a = 0; a < 3; ++a) sensors_[kind].axis[a] = t.axis[a];
        sensors_[kind].half = halves[kind];
        extents_[kind] = t.extents[kind];
    }
}

RunForecast::Outcome RunForecast::touches(const RunnerState& s, float margin, int* hit) const {
    // No obstacle in the stretches the sensors can reach in x: nothing to look at. The slack
    // is far beyond the rounding of the sums below.
    const float slack = 1.0f + std::fabs(s.pos.x) * 1e-6f;
    const float nearFrom = (s.pos.x + sensorsBehind_ - margin - slack - band0_) / kBand;
    const float nearTo = (s.pos.x + sensorsAhead_ + margin + slack - band0_) / kBand;
    if (keepsSteps && nearFrom >= 0 && nearTo < static_cast<float>(bands_.size())) {
        bool any = false;
        for (int b = static_cast<int>(nearFrom); b <= static_cast<int>(nearTo) && !any; ++b) any = bands_[b];
        if (!any) return Outcome::Fine;
    }
    const int frontKind = s.frontHalved ? 1 : 0;
    const Vector3 frontAt = s.pos + frontOffset_, sidesAt = s.pos + sidesOffset_;
    const Vector3 grow(margin, margin * 0.5f, margin);
    if (std::memcmp(&margin, &grownBy_, sizeof margin) != 0) {
        grown_.resize(obstacles_.size());
        for (size_t i = 0; i < obstacles_.size(); ++i)
            grown_[i] = {obstacles_[i].bounds.min - grow, obstacles_[i].bounds.max + grow};
        grownBy_ = margin;
    }
    // A first look with bounds that hold the sensors at any turn: in most steps no obstacle is
    // that near, and the sensors are turned only for one that is. The bounds of the turned
    // sensors lie within these, so what they pass over is passed over here too.
    Vector3 fr = reach_[frontKind], sr = reach_[2];
    if (!keepsSteps) {
        turnSensors(s, frontKind);
        fr = extents_[frontKind];
        sr = extents_[2];
    }
    const platform::Aabb fw{frontAt - fr, frontAt + fr}, sw{sidesAt - sr, sidesAt + sr};
    const float loAny = std::min(fw.min.x, sw.min.x) - margin, hiAny = std::max(fw.max.x, sw.max.x) + margin;
    // Those wholly behind both boxes are passed over at once.
    const size_t first = static_cast<size_t>(
        std::partition_point(farthest_.begin(), farthest_.end(), [loAny](float x) { return x < loAny; }) -
        farthest_.begin());
    bool turned = false;
    platform::Aabb fb, sb;
    float lo = 0, hi = 0;
    for (size_t i = first; i < obstacles_.size(); ++i) {
        const ObstacleBox& o = obstacles_[i];
        if (o.bounds.min.x > hiAny) break;
        if (o.bounds.max.x < loAny || static_cast<int>(i) == s.absorbed) continue;
        const platform::Aabb& bb = grown_[i];
        if (!bb.overlaps(fw) && !bb.overlaps(sw)) continue;
        if (!turned) {
            turnSensors(s, frontKind);
            const Vector3& fe = extents_[frontKind];
            const Vector3& se = extents_[2];
            fb = {frontAt - fe, frontAt + fe};
            sb = {sidesAt - se, sidesAt + se};
            lo = std::min(fb.min.x, sb.min.x) - margin;
            hi = std::max(fb.max.x, sb.max.x) + margin;
            turned = true;
        }
        // Sorted by their near ends: none after this one reaches the sensors either.
        if (o.bounds.min.x > hi) break;
        if (o.bounds.max.x < lo) continue;
        const bool nearFront = bb.overlaps(fb), nearSides = bb.overlaps(sb);
        if (!nearFront && !nearSides) continue;
        platform::OrientedBox b = o.box;
        b.half = b.half + grow;
        bool f = false, sd = false;
        if (nearFront) {
            platform::OrientedBox front = sensors_[frontKind];
            front.center = frontAt;
            f = platform::boxesOverlap(front, b);
        }
        if (!f && nearSides) {
            platform::OrientedBox sides = sensors_[2];
            sides.center = sidesAt;
            sd = platform::boxesOverlap(sides, b);
        }
        if (f || sd) {
            if (hit) *hit = static_cast<int>(i);
            return f ? Outcome::FrontHit : Outcome::SideHit;
        }
    }
    return Outcome::Fine;
}

void RunForecast::inputStep(RunnerState& s, BotKey key) {
    // As the controller's input step: the queue, the slide's end, then the key.
    World world{*this, s, Outcome::Fine};
    run::motion::takeQueued(s, world);
    if (run::motion::endSlide(s, world)) return;
    switch (key) {
        case BotKey::None: break;
        case BotKey::Jump: run::motion::act(s, run::RunnerAction::Jump, world); break;
        case BotKey::Slide: run::motion::act(s, run::RunnerAction::Duck, world); break;
        case BotKey::Left: run::motion::act(s, run::RunnerAction::Left, world); break;
        case BotKey::Right: run::motion::act(s, run::RunnerAction::Right, world); break;
    }
}

RunForecast::Outcome RunForecast::frame(RunnerState& s, BotKey key, float margin, int* hit) {
    const Outcome o = steps(s, margin, hit);
    if (o == Outcome::Fine) input(s, key);
    return o;
}

RunForecast::Outcome RunForecast::steps(RunnerState& s, float margin, int* hit) {
    if (hit) *hit = -1;
    s.acc += dt_;
    while (step_ > 0 && s.acc + 1e-7 >= step_) {
        s.acc -= step_;
        int met = -1;
        Outcome o = fixedStep(s, margin, &met);
        if (hit) *hit = met;
        if (s.shield && o == Outcome::FrontHit) {
            // The shield takes it; the runner runs on through that obstacle.
            s.shield = 0;
            s.absorbed = met;
            o = Outcome::Fine;
        }
        // Carried over the gap to ground the forecast does not follow: as far as it can see.
        if (s.shield && o == Outcome::Pit) return Outcome::Beyond;
        if (o != Outcome::Fine) return o;
    }
    if (s.acc < 0) s.acc = 0;
    return Outcome::Fine;
}

void RunForecast::input(RunnerState& s, BotKey key) {
    inputStep(s, key);
    // The slide clip moves on after the input step.
    if (s.bInDuck && s.slideFrames > 0) {
        s.slideFrames -= 1;
        s.slideAge += 1;
    }
}

}  // namespace game
