#include "run/RunTallyKeeper.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/Engine.h"
#include "platform/scene/Node.h"
#include "run/ControllerScript.h"
#include "run/InGameScript.h"
#include "run/PowerupsMainController.h"
#include "session/RunTally.h"
#include "session/StatusKeys.h"

using platform::Vector3;

namespace run {

namespace {
// A car within this far ahead is on its way in: which lane it is in then decides a dodge.
constexpr float kOnTheWayIn = 150.0f;
// Beside the runner: more than half a lane (lanes are 16 apart) off its line.
constexpr float kHalfLane = 8.0f;
}  // namespace

RunTallyKeeper* RunTallyKeeper::of(const platform::Node* node) {
    return node && node->engine() ? node->engine()->findSystem<RunTallyKeeper>() : nullptr;
}

void RunTallyKeeper::bind(platform::Node* player, bool daily) {
    player_ = platform::NodeHandle(player);
    controller_ = player ? player->getComponent<ControllerScript>() : nullptr;
    game_ = player ? player->getComponent<InGameScript>() : nullptr;
    powerups_ = player ? player->getComponent<PowerupsMainController>() : nullptr;
    watched_.clear();
    watching_ = false;
    wasJumping_ = wasRevived_ = stumbled_ = false;
    session::startRunTally(daily);
}

void RunTallyKeeper::stumbled() {
    ++session::runTally().stumbles;
    stumbled_ = true;  // the new stretch starts from the score of this frame, once it is counted
}

void RunTallyKeeper::caught(int powerUp) {
    if (powerUp == static_cast<int>(PowerUps::Magnetism)) ++session::runTally().magnets;
}

// The pooled bars and cars, once they exist (the generator makes its pools as the scene starts).
void RunTallyKeeper::watchObstacles() {
    watching_ = true;
    platform::Node* group = engine_.find("PFHandlesGroup");
    if (!group) return;
    watched_.reserve(group->childCount());
    for (size_t i = 0; i < group->childCount(); ++i) {
        platform::Node* n = group->child(i);
        if (n->name() == "SlideBar")
            watched_.push_back({platform::NodeHandle(n), Kind::Bar});
        else if (n->name() == "PoliceCar")
            watched_.push_back({platform::NodeHandle(n), Kind::Car});
    }
}

void RunTallyKeeper::frameUpdate(float) {
    platform::Node* p = player_.get();
    if (!p) return;
    ControllerScript* c = controller_;
    InGameScript* game = game_;
    PowerupsMainController* powerups = powerups_;
    if (!c || !game) return;
    if (!watching_) watchObstacles();
    session::RunTally& t = session::runTally();

    const bool revived = session::reviveStatus() == session::ReviveStatus::Revived;
    if (revived && !wasRevived_) ++t.revives;
    wasRevived_ = revived;
    // The distance the HUD shows the player (the score), not the controller's mileage, which runs
    // ahead; also after a crash, which the score's last slice may still reach.
    t.metres = std::max(t.metres, static_cast<float>(game->getLevelScore()));
    t.longestClean = std::max(t.longestClean, t.metres - t.cleanSince);
    if (stumbled_) t.cleanSince = t.metres, stumbled_ = false;
    if (game->isGamePaused() || game->isEnergyZero()) return;

    const bool jumping = c->bInJump, sliding = c->bInDuck;
    if (jumping && !wasJumping_) ++t.jumps;
    wasJumping_ = jumping;
    if (powerups) t.diamonds = powerups->getCurrencyUnits();

    // What passes the runner: ahead of it along its heading, then not.
    const Vector3 at = p->position();
    Vector3 along = c->CurrentDirection;
    along.y = 0;
    along = along.normalized();
    for (Watched& w : watched_) {
        platform::Node* n = w.node.get();
        if (!n || !n->activeInHierarchy()) {
            w.ahead = w.near = false;
            continue;
        }
        const Vector3 d = n->position() - at;
        const float forward = d.x * along.x + d.z * along.z;
        const float side = std::fabs(d.x * along.z - d.z * along.x);
        if (forward > 0) {
            if (!w.near && forward < kOnTheWayIn) {
                w.near = true;
                w.inLaneOnTheWayIn = side < kHalfLane;
            }
            w.ahead = true;
            continue;
        }
        if (w.ahead) {
            if (w.kind == Kind::Bar && sliding && side < kHalfLane) ++t.slidesUnderBars;
            if (w.kind == Kind::Car && w.inLaneOnTheWayIn && side >= kHalfLane) ++t.carsDodged;
        }
        w.ahead = w.near = false;
    }
}

}  // namespace run
