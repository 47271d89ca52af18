#include "game/FirstRunGuide.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/assets/NodeExtras.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Physics.h"
#include "platform/scene/Engine.h"
#include "platform/store/Store.h"
#include "platform/ui/Label.h"
#include "platform/ui/Localize.h"
#include "platform/ui/UiRect.h"
#include "run/ControllerScript.h"
#include "run/InGameScript.h"
#include "run/RunLayers.h"

namespace game {

using platform::Store;
using platform::Vector3;

const char* const FirstRunGuide::kHintKeys[kHints] = {"GuideJump", "GuideSlide", "GuideDodge", "GuidePit"};
bool FirstRunGuide::waitingAllowed = false;

namespace {
const char* const kTextKeys[FirstRunGuide::kHints] = {"guide_jump", "guide_slide", "guide_dodge", "guide_pit"};
// Where fingers are all there is, the hint speaks of the swipe alone.
const char* const kTouchTextKeys[FirstRunGuide::kHints] = {"guide_jump_touch", "guide_slide_touch", "guide_dodge_touch",
                                                           "guide_pit_touch"};
constexpr float kBodyHalfWidth = 5.0f;
// Arrows by index: up, right, down, left; and their directions on the screen (y up).
enum { kUp, kRight, kDown, kLeft };
constexpr float kDirX[4] = {0, 1, 0, -1}, kDirY[4] = {1, 0, -1, 0};
// How far the hand slides along an arrow, in reference units, and in how many seconds.
constexpr float kHandTravel = 90, kHandSeconds = 0.9f;
constexpr const char* kUpKey = "\u2191";
constexpr const char* kDownKey = "\u2193";
constexpr const char* kLeftKey = "\u2190";
constexpr const char* kRightKey = "\u2192";
}  // namespace

void FirstRunGuide::start() {
    bool all = Store::getInt(kDoneKey, 0) == 1;
    for (int i = 0; i < kHints; ++i) done_[i] = all || Store::getInt(kHintKeys[i], 0) == 1;
    if (hint) hint->setActive(false);
    player_ = node()->engine()->find("Player");
    runner_ = player_ ? player_->getComponent<run::ControllerScript>() : nullptr;
    session_ = player_ ? player_->getComponent<run::InGameScript>() : nullptr;
    if (all) setEnabled(false);
}

void FirstRunGuide::watchPools() {
    pool_ = node()->engine()->find("PFHandlesGroup");
    poolSize_ = pool_ ? pool_->childCount() : 0;
    obstacles_.clear();
    for (size_t i = 0; i < poolSize_; ++i) {
        platform::Node* n = pool_->child(i);
        auto* box = n->getComponent<platform::BoxCollider>();
        if (!box || box->layer() != run::RunLayers::kObstacle) continue;
        auto* extras = n->getComponent<platform::NodeExtras>();
        const std::string avoid = extras ? extras->data["avoid"].asString() : std::string();
        obstacles_.push_back({n, box, avoid == "jump" ? Jump : avoid == "slide" ? Slide : Dodge, {}, -1});
    }
}

float FirstRunGuide::laneSlope() const {
    const Vector3 dir = runner_->CurrentDirection;
    return std::fabs(dir.x) > 1e-3f ? dir.z / dir.x : 0;
}

float FirstRunGuide::pitAhead(float range) const {
    const Vector3 at = player_->position();
    const float slope = laneSlope();
    // Every frame, up to some sixty probes: the slab under the last probe is asked first (one
    // box), the world only where that slab ends.
    const platform::BoxCollider* under = nullptr;
    for (float d = 12; d <= range; d += 6) {
        Vector3 p(at.x + d, at.y, at.z + slope * d);
        const Vector3 from = p + Vector3(0, 30, 0), to = p + Vector3(0, -40, 0);
        platform::RaycastHit hit;
        if (under && under->lineCast(from, to, hit)) continue;
        if (!platform::Physics::lineCast(from, to, hit, run::RunLayers::kGroundMask)) return d;
        under = hit.collider;
    }
    return std::numeric_limits<float>::infinity();
}

int FirstRunGuide::nextHint() {
    const float speed = std::max(150.0f, runner_->fCurrentWalkSpeed);
    const float reach = speed * kLeadSeconds;
    const Vector3 at = player_->position();
    const float slope = laneSlope();
    int best = -1;
    float bestAhead = reach;
    for (Watched& o : obstacles_) {
        if (done_[o.answer] || !o.node->activeInHierarchy()) continue;
        // Most of the pool lies well behind or beyond reach: every point of a box is within
        // |centre| + |half size| (scaled) of its node, so those are passed over before their box
        // is worked out, with an allowance far above any rounding.
        const Vector3 nodeAt = o.node->position();
        if (const Vector3 scale = o.node->lossyScale(); !(scale == o.scale) || o.reach < 0) {
            const Vector3 c = o.box->center(), size = o.box->size();
            o.scale = scale;
            o.reach = Vector3(c.x * scale.x, c.y * scale.y, c.z * scale.z).magnitude() +
                      0.5f * Vector3(size.x * scale.x, size.y * scale.y, size.z * scale.z).magnitude();
        }
        const float slack = 1.0f + 1e-4f * (std::fabs(nodeAt.x) + std::fabs(at.x) + o.reach);
        if (nodeAt.x + o.reach + slack < at.x || nodeAt.x - o.reach - slack > at.x + bestAhead) continue;
        const auto b = o.box->worldBounds();
        const float ahead = b.min.x - at.x;
        if (ahead < 0 || ahead > bestAhead) continue;
        // On a curve the lane drifts sideways the farther ahead it is.
        const float laneZ = at.z + slope * ahead;
        if (b.max.z < laneZ - kBodyHalfWidth || b.min.z > laneZ + kBodyHalfWidth) continue;
        best = o.answer;
        bestAhead = ahead;
    }
    if (!done_[Pit] && pitAhead(std::min(bestAhead, speed * kLeadSeconds)) < bestAhead) best = Pit;
    return best;
}

void FirstRunGuide::show(int which) {
    showing_ = which;
    shownAt_ = platform::Time::time();
    if (which >= 0) {
        done_[which] = true;
        Store::setInt(kHintKeys[which], 1);
        bool all = true;
        for (bool d : done_) all = all && d;
        if (all) Store::setInt(kDoneKey, 1);
        if (hintLabel)
            if (auto* l = hintLabel->getComponent<platform::Localize>())
                l->setKey(platform::Input::touchOnly() ? kTouchTextKeys[which] : kTextKeys[which]);
    }
    if (which >= 0) showGesture(which);
    if (hint) hint->setActive(which >= 0);
    if (which >= 0 && waitingAllowed && Store::getInt(kWaitedKey, 0) != 1 && !waiting_) {
        waiting_ = true;
        laneAtHint_ = runner_->getCurrentLane();
    }
}

void FirstRunGuide::showGesture(int which) {
    shownAtUnscaled_ = platform::Time::unscaledTime();
    const bool dodge = which == Dodge;
    const int arrow = which == Slide ? kDown : kUp;
    for (int i = 0; i < 4; ++i)
        if (arrows[i]) arrows[i]->setActive(dodge ? (i == kLeft || i == kRight) : i == arrow);
    const char* caps[2] = {which == Slide ? kDownKey : kUpKey, nullptr};
    if (dodge) caps[0] = kLeftKey, caps[1] = kRightKey;
    // Touch only: no keys and no "or"; the gesture alone, in the middle.
    const bool touch = platform::Input::touchOnly();
    if (touch) caps[0] = caps[1] = nullptr;
    if (hint) {
        if (platform::Node* o = hint->find("Or")) o->setActive(!touch);
        if (platform::Node* g = hint->find("Gesture"))
            if (auto* r = g->getComponent<platform::UiRect>())
                r->place({0.5f, 1}, {300, 220}, {touch ? 0.0f : -190.0f, -125});
    }
    for (int i = 0; i < 2; ++i) {
        if (!keys[i]) continue;
        keys[i]->setActive(caps[i] != nullptr);
        if (caps[i])
            if (platform::Node* g = keys[i]->find("Glyph"))
                if (auto* l = g->getComponent<platform::Label>()) l->setText(caps[i]);
    }
    // One cap sits in the middle of the keys' box, two side by side.
    if (keys[0])
        if (auto* r = keys[0]->getComponent<platform::UiRect>())
            r->place({0.5f, 0.5f}, {130, 130}, {dodge ? -75.0f : 0.0f, 0});
    animateHand();
}

// The hand slides from the middle along the arrow and starts again; for a dodge, left then right.
void FirstRunGuide::animateHand() {
    if (!hand || showing_ < 0) return;
    auto* r = hand->getComponent<platform::UiRect>();
    if (!r) return;
    const float t = static_cast<float>(platform::Time::unscaledTime() - shownAtUnscaled_) / kHandSeconds;
    const int cycle = static_cast<int>(std::floor(t));
    const float phase = t - static_cast<float>(cycle);
    int dir = showing_ == Slide ? kDown : kUp;
    if (showing_ == Dodge) dir = cycle % 2 == 0 ? kLeft : kRight;
    const float eased = phase * phase * (3 - 2 * phase);
    const float along = (eased - 0.5f) * kHandTravel;
    r->place({0.5f, 0.5f}, {110, 110}, {kDirX[dir] * along + 18, kDirY[dir] * along - 22});
}

bool FirstRunGuide::answered() const {
    switch (showing_) {
        case Jump:
        case Pit: return runner_->isInAir();
        case Slide: return runner_->bInDuck || runner_->isPlayingDuck();
        case Dodge: return runner_->getCurrentLane() != laneAtHint_;
        default: return true;
    }
}

void FirstRunGuide::stopWaiting() {
    if (!waiting_) return;
    waiting_ = false;
    platform::Time::setTimeScale(1.0f);
    Store::setInt(kWaitedKey, 1);
}

void FirstRunGuide::onDestroy() {
    if (waiting_) platform::Time::setTimeScale(1.0f);
}

void FirstRunGuide::update() {
    if (!runner_ || !session_) return;
    if (session_->isEnergyZero()) {
        stopWaiting();
        if (showing_ >= 0) show(-1);
        return;
    }
    if (waiting_) {
        if (answered()) {
            stopWaiting();
        } else {
            // Full speed while the run is frozen (a pause, its countdown), eased down otherwise.
            const float now = platform::Time::timeScale();
            const float step = 3.0f * platform::Time::unscaledDeltaTime();
            platform::Time::setTimeScale(session_->isGamePaused() ? 1.0f : std::max(kWaitingScale, now - step));
        }
    }
    if (showing_ >= 0) {
        animateHand();
        // Slowed, the hint's time stretches with the game's: the obstacle has been met by its end.
        if (platform::Time::time() - shownAt_ >= kShowSeconds) {
            stopWaiting();
            show(-1);
        }
        return;
    }
    if (session_->isGamePaused()) return;
    bool all = true;
    for (bool d : done_) all = all && d;
    if (all) {
        setEnabled(false);
        return;
    }
    if (!pool_ || pool_->childCount() != poolSize_) watchPools();
    if (int next = nextHint(); next >= 0) show(next);
}

}  // namespace game
