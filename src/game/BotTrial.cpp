/*
 * Plays one seeded run of the game scene on its own engine with the bot as input source, then
 * turns the end state into a record and the record into text. The loop steps frames until the
 * energy is zero or time runs out; the results are read afterwards, while the engine that owns the
 * nodes still exists. A death is explained by what the player's sensors overlap on that last
 * frame. describeTrial needs only the record, so it can run long after the engine is gone.
 */
#include "game/BotTrial.h"

#include <algorithm>
#include <cstdio>

#include "game/Scenes.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/OrientedBox.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Node.h"
#include "run/ControllerScript.h"
#include "run/InGameScript.h"
#include "run/PitsMainController.h"
#include "run/RunLayers.h"

namespace game {
namespace {

// The obstacle whose box overlaps the sensor `name`, or "".
std::string touching(platform::Engine& engine, const char* name) {
    platform::Node* sensor = engine.find(name);
    auto* box = sensor ? sensor->getComponent<platform::BoxCollider>() : nullptr;
    platform::Node* pool = engine.find("PFHandlesGroup");
    if (!box || !pool) return "";
    const platform::OrientedBox s = box->worldBox();
    for (size_t i = 0; i < pool->childCount(); ++i) {
        platform::Node* n = pool->child(i);
        auto* b = n->getComponent<platform::BoxCollider>();
        // The null test on `b` must stay ahead of `b->layer()`, since a pool child may have no
        // box. The first overlap in child order is returned, not the deepest or nearest.
        if (!n->activeInHierarchy() || !b || b->layer() != run::RunLayers::kObstacle) continue;
        if (platform::boxesOverlap(s, b->worldBox())) return n->name();
    }
    return "";
}

}  // namespace

BotTrial runBotTrial(uint64_t seed, double capSeconds, double frameSeconds) {
    BotTrial t;
    t.seed = seed;
    platform::Engine engine;
    AutoPlayer bot;
    // Seed and input source are set before the scene loads, so both are in place for whatever runs
    // during loading.
    engine.random().setSeed(seed);
    engine.setInputSource(&bot);
    registerScenes(engine);
    engine.scenes().loadSceneNow(kGameScene);
    platform::Node* player = engine.find("Player");
    auto* session = player->getComponent<run::InGameScript>();
    double launched = -1;
    // The 4 extra seconds cover the countdown and bound the loop if the session never leaves its
    // pause: with a cap of 60, frames stop once the clock reaches 64.
    while (engine.time().time < capSeconds + 4) {
        engine.runFrame(frameSeconds);
        if (launched < 0 && !session->isGamePaused()) launched = engine.time().time;
        // Tested before the energy, so a death on the very frame that reaches the cap counts as a
        // capped run.
        if (launched >= 0 && engine.time().time - launched >= capSeconds) break;
        if (session->isEnergyZero()) {
            t.died = true;
            break;
        }
    }
    // A launch at 3.0 and a death at 45.5 give 42.5 s. The min trims the last frame's overshoot
    // past the cap, and the max counts from clock zero if the run never launched.
    t.seconds = std::min(capSeconds, engine.time().time - std::max(0.0, launched));
    auto* c = player->getComponent<run::ControllerScript>();
    auto* pits = player->getComponent<run::PitsMainController>();
    t.lane = c->iLanePosition;
    t.walkSpeed = c->fCurrentWalkSpeed;
    t.inAir = c->bInAir;
    t.sliding = c->bInDuck;
    if (t.died) {
        t.obstacle = touching(engine, "PlayerFrontCollider");
        if (!t.obstacle.empty()) {
            t.cause = "front";
        } else if (pits && pits->isFallingInPit()) {
            t.cause = "pit";
        } else {
            // "side" is what remains when neither the front sensor nor a pit explains the death,
            // so `obstacle` can still be empty here.
            t.obstacle = touching(engine, "PlayerSidesCollider");
            t.cause = "side";
        }
    }
    t.scene = AutoPlayer::describe(engine);
    t.decisions = bot.recentDecisions();
    for (AutoPlayer::Decision& d : t.decisions) d.time -= std::max(0.0, launched);
    t.plans = bot.plans;
    t.plansWithoutMargin = bot.plansWithoutMargin;
    t.plansWithoutAnswer = bot.plansWithoutAnswer;
    t.offCourse = bot.offCourse;
    t.worstOffCourse = bot.worstOffCourse;
    t.lastNoAnswerTime = bot.lastNoAnswerTime >= 0 ? bot.lastNoAnswerTime - launched : -1;
    t.lastNoAnswer = bot.lastNoAnswer;
    return t;
}

std::string describeTrial(const BotTrial& t) {
    char buf[256];
    std::snprintf(buf, sizeof buf, "seed %llu: %.1f s", static_cast<unsigned long long>(t.seed), t.seconds);
    std::string out = buf;
    std::snprintf(buf, sizeof buf, " (off course %d times, worst %.2f)", t.offCourse, t.worstOffCourse);
    out += buf;
    if (!t.died) return out + " (cap)\n";
    std::snprintf(buf, sizeof buf, ", %s%s%s, lane %d, speed %.0f%s%s; plans %d (%d without margin, %d no answer)\n",
                  t.cause.c_str(), t.obstacle.empty() ? "" : " ", t.obstacle.c_str(), t.lane, t.walkSpeed,
                  t.inAir ? ", in the air" : "", t.sliding ? ", sliding" : "", t.plans, t.plansWithoutMargin,
                  t.plansWithoutAnswer);
    out += buf;
    out += "  saw: " + t.scene + "\n";
    if (t.lastNoAnswerTime >= 0) {
        std::snprintf(buf, sizeof buf, "  last plan without an answer at %.2f s: ", t.lastNoAnswerTime);
        out += buf + t.lastNoAnswer + "\n";
    }
    for (const AutoPlayer::Decision& d : t.decisions) {
        std::snprintf(buf, sizeof buf, "  key %-5s at %.2f (lane %d, speed %.0f, %s), next in lane: %s %.0f ahead\n",
                      botKeyName(d.key), d.time, d.lane, d.speed,
                      d.status == AutoPlayer::PlanStatus::WithMargin
                          ? "with margin"
                          : (d.status == AutoPlayer::PlanStatus::WithoutMargin ? "no margin" : "no answer"),
                      d.nextName.empty() ? "-" : d.nextName.c_str(), d.nextAhead);
        out += buf;
    }
    return out;
}

}  // namespace game
