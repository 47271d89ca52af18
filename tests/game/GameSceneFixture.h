#pragma once
// The real "GameScene", built headless from the generated content and driven like a player
// would: keys pressed through the frame's input source, and the HUD's side of the key protocol
// played by the test with Store writes (the scene's own HUD is switched off). 60 frames per second, fixed step 0.02 s.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "game/Scenes.h"
#include "platform/assets/NodeExtras.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/physics/Physics.h"
#include "platform/scene/Engine.h"
#include "platform/store/Store.h"
#include "run/CheckPointsMain.h"
#include "run/ControllerScript.h"
#include "run/ElementsGenerator.h"
#include "run/EnemyController.h"
#include "run/InGameScript.h"
#include "run/PatchManager.h"
#include "run/PatchesRandomizer.h"
#include "run/PitsMainController.h"
#include "run/PowerupsMainController.h"
#include "run/SoundManager.h"
#include "session/StatusKeys.h"

namespace gametest {

// Presses the queued keys in the next frame, as a keyboard would.
class KeyFeed : public platform::InputSource {
public:
    std::vector<platform::Key> pending;
    void poll(platform::Engine&, platform::InputState& state) override {
        for (auto k : pending) state.pressKey(k);
        for (auto k : pending) state.releaseKey(k);
        pending.clear();
    }
};

class GameSceneFixture : public ::testing::Test {
protected:
    static constexpr double kFrame = 1.0 / 60;

    // The seed every scene test starts from unless it asks for another one.
    explicit GameSceneFixture(uint64_t seed = 7) : seed_(seed) {}

    void SetUp() override {
        platform::Log::setConsoleEnabled(false);
        engine.random().setSeed(seed_);
        engine.setInputSource(&keys);
        game::registerScenes(engine);
        ASSERT_NO_FATAL_FAILURE(loadGameScene());
    }
    void TearDown() override { platform::Log::setConsoleEnabled(true); }

    // Builds "GameScene" now and finds the scripts the tests use.
    void loadGameScene() {
        ASSERT_TRUE(engine.scenes().loadSceneNow("GameScene"));
        // These tests play the HUD's side of the key protocol themselves, unless they keep the HUD.
        if (platform::Node* hud = engine.find("HUD")) hud->setActive(keepHud);
        playerNode = engine.find("Player");
        ASSERT_NE(playerNode, nullptr);
        session = playerNode->getComponent<run::InGameScript>();
        runner = playerNode->getComponent<run::ControllerScript>();
        stream = playerNode->getComponent<run::PatchesRandomizer>();
        checkpoints = playerNode->getComponent<run::CheckPointsMain>();
        generator = playerNode->getComponent<run::ElementsGenerator>();
        pits = playerNode->getComponent<run::PitsMainController>();
        powerups = playerNode->getComponent<run::PowerupsMainController>();
        auto* enemyNode = engine.find("Enemy");
        enemy = enemyNode ? enemyNode->getComponent<run::EnemyController>() : nullptr;
        auto* soundNode = engine.find("SoundManager");
        sound = soundNode ? soundNode->getComponent<run::SoundManager>() : nullptr;
        ASSERT_TRUE(session && runner && stream && checkpoints && generator && pits && powerups && enemy && sound);
    }

    void frame(int n = 1) {
        for (int i = 0; i < n; ++i) engine.runFrame(kFrame);
    }
    void runFor(double seconds) { frame(static_cast<int>(std::lround(seconds / kFrame))); }
    // Steps frames until `done` holds (checked after each frame); false after `maxSeconds`.
    bool runUntil(const std::function<bool()>& done, double maxSeconds) {
        for (int i = 0, n = static_cast<int>(maxSeconds / kFrame); i < n; ++i) {
            frame();
            if (done()) return true;
        }
        return false;
    }
    // Presses a key in the next frame and runs that frame.
    void press(platform::Key k) {
        keys.pending.push_back(k);
        frame();
    }
    // The first countdown: frozen until it completes, then running.
    void launch() {
        ASSERT_TRUE(runUntil([&] { return !session->isGamePaused(); }, 4.0));
    }
    bool over() const { return session->isEnergyZero(); }
    platform::Vector3 at() const { return playerNode->position(); }
    int key(const char* name, int fallback = 0) const { return platform::Store::getInt(name, fallback); }
    int key(const platform::StoreKey& k, int fallback = 0) const { return platform::Store::getInt(k, fallback); }

    // Call before the first frame: the stream's first (random) pick falls on this track piece.
    // The pick is the first draw of the engine's generator after the scene is built, so the
    // piece is put at the pool index that draw will give.
    void startOn(const std::string& pieceName) {
        auto* manager = engine.find("Patches")->getComponent<run::PatchManager>();
        auto& pool = manager->Patchs;
        platform::Random probe = engine.random();
        const size_t first = static_cast<size_t>(probe.range(0, static_cast<int>(pool.size())));
        for (size_t i = 0; i < pool.size(); ++i)
            if (pool[i]->name() == pieceName) {
                std::swap(pool[i], pool[first]);
                break;
            }
        wantedStart_ = pieceName;
    }
    // The first frame; with startOn, checks that the runner stands on that piece.
    void firstFrame() {
        frame();
        if (!wantedStart_.empty()) {
            ASSERT_EQ(stream->getCurrentPatch()->name(), wantedStart_);
        }
    }
    // Takes every pooled element off the track (the generator's random placement).
    void clearTrack() {
        platform::Node* group = engine.find("PFHandlesGroup");
        for (size_t i = 0; i < group->childCount(); ++i) group->child(i)->setActive(false);
    }
    // Puts one pooled instance of `kind` on the ground `ahead` units in front of the runner, at
    // `laneZ` from the centre line (the element lanes: +15, 0, -15; lane +1 of the runner is
    // at -16). Assumes a straight piece along +x.
    platform::Node* place(const std::string& kind, float ahead, float laneZ = 0) {
        platform::Node* group = engine.find("PFHandlesGroup");
        for (size_t i = 0; i < group->childCount(); ++i) {
            platform::Node* n = group->child(i);
            if (n->name() != kind || n->activeSelf()) continue;
            const float x = at().x + ahead, z = checkpoints->getCurrentMidPoint().y + laneZ;
            n->setActive(true);
            n->setLocalEulerAngles({0, 0, 0});
            n->setPosition({x, groundAt(x, z), z});
            platform::Physics::syncTransforms();
            return n;
        }
        ADD_FAILURE() << "no free pooled " << kind;
        return nullptr;
    }
    // Places `kind` ahead (at `laneZ` beside the runner's line), gives `answer` at `distance`
    // from it, and runs until it is well behind.
    void meet(const char* kind, float laneZ, platform::Key answer, float distance) {
        platform::Node* obstacle = place(kind, 250, laneZ);
        ASSERT_NE(obstacle, nullptr);
        const float x0 = obstacle->position().x;
        ASSERT_TRUE(runUntil([&] { return x0 - at().x <= distance; }, 3));
        if (answer != platform::Key::Unknown) press(answer);
        ASSERT_TRUE(runUntil([&] { return at().x > x0 + 60 || over(); }, 3));
        ASSERT_FALSE(over());
        obstacle->setActive(false);
        runFor(1.0);
    }
    // Full speed, as after the ramp: walk speed 230 and the step distance settled on it.
    void fullSpeed() {
        runner->fCurrentWalkSpeed = runner->fEndingWalkSpeed;
        runFor(2.0);
    }

    // A gap in the walkable ground along the current piece's centre line, in world x, with the
    // road's height at its near lip.
    struct Gap {
        float from, to, road;
    };
    std::vector<Gap> gapsOfCurrentPiece() const {
        std::vector<platform::Vector3> pts;
        stream->getCurrentPatch()
            ->find("CheckPoints")
            ->getComponent<platform::NodeExtras>()
            ->data["Parameterized_CPPositions"]
            .asVector3List(pts);
        EXPECT_EQ(pts.size(), 53u);
        std::vector<Gap> gaps;
        bool inGap = false;
        float lastRoad = 0;
        for (size_t i = 1; i + 2 < pts.size(); ++i) {
            for (float t = 0; t < 1; t += 0.01f) {
                const platform::Vector3 c = pts[i] + (pts[i + 1] - pts[i]) * t;
                const float ground = groundAt(c.x, c.z);
                if (std::isnan(ground) && !inGap) gaps.push_back({c.x, c.x, lastRoad});
                if (std::isnan(ground)) gaps.back().to = c.x;
                if (!std::isnan(ground)) lastRoad = ground;
                inGap = std::isnan(ground);
            }
        }
        return gaps;
    }

    // Height of the track's walkable ground under (x, z), or NaN where there is none (a pit's
    // floor, far below, does not count).
    static float groundAt(float x, float z) {
        platform::RaycastHit hit;
        if (!platform::Physics::lineCast({x, 200, z}, {x, -100, z}, hit, 0x200)) return NAN;
        return hit.point.y;
    }

    platform::Engine engine;
    KeyFeed keys;
    bool keepHud = false;  // set in a test's constructor: the scene's own HUD runs
    platform::Node* playerNode = nullptr;
    run::InGameScript* session = nullptr;
    run::ControllerScript* runner = nullptr;
    run::PatchesRandomizer* stream = nullptr;
    run::CheckPointsMain* checkpoints = nullptr;
    run::ElementsGenerator* generator = nullptr;
    run::PitsMainController* pits = nullptr;
    run::PowerupsMainController* powerups = nullptr;
    run::EnemyController* enemy = nullptr;
    run::SoundManager* sound = nullptr;

private:
    uint64_t seed_;
    std::string wantedStart_;
};

}  // namespace gametest
