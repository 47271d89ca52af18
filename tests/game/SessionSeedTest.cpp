// A person's session without --seed is seeded from the system's entropy before the track's
// first pieces are drawn, so sessions open differently; a given seed replays exactly.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "game/GameContent.h"
#include "game/GameEngine.h"
#include "game/Scenes.h"
#include "platform/core/Log.h"
#include "platform/physics/BoxCollider.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Node.h"
#include "run/PatchesRandomizer.h"
#include "run/RunLayers.h"

namespace {

namespace fs = std::filesystem;

class SessionSeedTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::Log::setConsoleEnabled(false);
        dir = fs::temp_directory_path() / ("runaway-seed-" + std::to_string(::getpid()));
        fs::remove_all(dir);
    }
    void TearDown() override {
        platform::Log::setConsoleEnabled(true);
        fs::remove_all(dir);
    }

    // How a session opens: its first two track pieces and where its first obstacles stand.
    std::string opening(const game::RunnerOptions& o, uint64_t* seed = nullptr) {
        std::string dataDir;
        game::RunnerOptions options = o;
        options.dataDir = (dir / std::to_string(sessions++)).string();
        auto engine = game::makeGameEngine(options, dataDir);
        const uint64_t s = game::seedSession(*engine, options);
        if (seed) *seed = s;
        engine->scenes().loadSceneNow(game::kGameScene);
        for (int i = 0; i < 3; ++i) engine->runFrame(1.0 / 60);
        auto* stream = engine->find("Player")->getComponent<run::PatchesRandomizer>();
        std::string out = stream->getCurrentPatch()->name() + " " + stream->getNextPatch()->name();
        std::vector<std::string> obstacles;
        platform::Node* pool = engine->find("PFHandlesGroup");
        for (size_t i = 0; i < pool->childCount(); ++i) {
            platform::Node* n = pool->child(i);
            auto* box = n->getComponent<platform::BoxCollider>();
            if (!n->activeInHierarchy() || !box || box->layer() != run::RunLayers::kObstacle) continue;
            const platform::Vector3 p = n->position();
            obstacles.push_back(n->name() + "@" + std::to_string(p.x) + "," + std::to_string(p.z));
        }
        std::sort(obstacles.begin(), obstacles.end());
        for (const std::string& s2 : obstacles) out += " " + s2;
        return out;
    }

    fs::path dir;
    int sessions = 0;
};

TEST_F(SessionSeedTest, SessionsWithoutASeedOpenDifferentlyAndAGivenSeedReplays) {
    game::RunnerOptions unseeded;
    std::vector<std::string> openings;
    std::vector<uint64_t> seeds;
    // Five sessions: the chance that five entropy seeds all open on the same two pieces (of 8,
    // then 7) and the same obstacles is far below one in a million.
    for (int i = 0; i < 5; ++i) {
        uint64_t seed = 0;
        openings.push_back(opening(unseeded, &seed));
        seeds.push_back(seed);
    }
    EXPECT_FALSE(std::all_of(openings.begin(), openings.end(), [&](const std::string& o) { return o == openings[0]; }))
        << openings[0];
    EXPECT_FALSE(std::all_of(seeds.begin(), seeds.end(), [&](uint64_t s) { return s == seeds[0]; }));

    // The seed a session logs (or one given with --seed) opens it again exactly.
    game::RunnerOptions replay;
    replay.seedGiven = true;
    replay.seed = seeds[2];
    uint64_t used = 0;
    EXPECT_EQ(opening(replay, &used), openings[2]);
    EXPECT_EQ(used, seeds[2]);
    replay.seed = 7;
    EXPECT_EQ(opening(replay), opening(replay));
}

}  // namespace
