// The daily run: every attempt of a day runs the same track, keeps the day's best and board, and
// the next attempt runs beside the ghost of the day's best.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "common/TestDir.h"
#include "frontend/ClientCalls.h"
#include "game/AutoPlayer.h"
#include "game/GameEngine.h"
#include "game/MenuPilot.h"
#include "game/RunRecords.h"
#include "game/Scenes.h"
#include "game/Trace.h"
#include "platform/core/Log.h"
#include "platform/scene/Engine.h"
#include "run/PatchesRandomizer.h"

namespace fs = std::filesystem;

namespace {

class DailyRunSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::Log::setConsoleEnabled(false);
        dir = test_support::freshTestDir("runaway-daily");
        game::RunnerOptions o;
        o.dataDir = dir.string();
        o.seed = 5;
        engine = game::makeGameEngine(o, dataDir);
        records = &engine->system<game::RunRecords>();
        records->enableRecording(fs::path(dataDir) / "replays", 1.0 / 60.0);
        bot.givesUpAfter = 5;
        engine->scenes().loadSceneNow(game::kStartScene);
        for (int i = 0; i < 600 && engine->scenes().activeSceneName() != game::kMenuScene; ++i) engine->runFrame(kStep);
    }
    void TearDown() override {
        engine->sendApplicationQuit();
        game::clearTraceFields();
        engine.reset();
        platform::Log::setConsoleEnabled(true);
        fs::remove_all(dir);
    }
    struct Attempt {
        std::string pieces;
        std::vector<platform::Vector3> runner, ghost;
    };
    // One run of the day, from its first frame to the menu after it.
    Attempt attempt(int day) {
        records->startDailyNext(day);
        engine->setInputSource(nullptr);  // the bot plays the run, not the menu
        engine->scenes().loadScene(game::kGameScene);
        engine->runFrame(kStep);
        engine->setInputSource(&pilot);
        engine->runFrame(kStep);  // the pieces are placed at the scene's first frame
        Attempt a;
        platform::Node* player = engine->find("Player");
        if (!player) {
            ADD_FAILURE() << "no game scene";
            return a;
        }
        auto* stream = player->getComponent<run::PatchesRandomizer>();
        if (!stream || !stream->getCurrentPatch() || !stream->getNextPatch()) {
            ADD_FAILURE() << "no pieces placed";
            return a;
        }
        a.pieces = stream->getCurrentPatch()->name() + " " + stream->getNextPatch()->name();
        for (int i = 0; i < 60 * 60 && engine->scenes().activeSceneName() == game::kGameScene; ++i) {
            engine->runFrame(kStep);
            if (platform::Node* p = engine->find("Player")) a.runner.push_back(p->position());
            platform::Node* g = engine->find("Ghost");
            platform::Node* body = g ? g->find("GhostRotation") : nullptr;
            a.ghost.push_back(body && body->activeSelf() ? g->position() : platform::Vector3{-1, -1, -1});
        }
        EXPECT_EQ(engine->scenes().activeSceneName(), game::kMenuScene);
        engine->setInputSource(nullptr);
        return a;
    }
    static constexpr double kStep = 1.0 / 60.0;
    fs::path dir;
    std::string dataDir;
    std::unique_ptr<platform::Engine> engine;
    game::RunRecords* records = nullptr;
    game::AutoPlayer bot;
    game::MenuPilot pilot{&bot};
};

}  // namespace

TEST_F(DailyRunSceneTest, TheDaysAttemptsShareATrackABoardAndTheBestOnesGhost) {
    const int day = game::utcDay(1767225600);
    frontend::ClientCalls::clearMade();
    const Attempt first = attempt(day);
    ASSERT_GT(first.runner.size(), 300u);
    EXPECT_TRUE(fs::exists(records->dailyBestFile(day)));
    EXPECT_EQ(frontend::ClientCalls::count("ReportLeaderboard:" + game::dailyBoard(day)), 1);
    for (const auto& g : first.ghost) EXPECT_EQ(g.x, -1) << "no ghost on the day's first attempt";

    // The next attempt: the same track, and the first attempt's runner beside it.
    const Attempt second = attempt(day);
    EXPECT_EQ(second.pieces, first.pieces);
    size_t compared = 0;
    for (size_t i = 0; i + 1 < std::min(first.runner.size(), second.ghost.size()); ++i) {
        if (second.ghost[i].x == -1) continue;
        // Where the first runner was at that frame, to the ghost's half-unit steps and a frame.
        const platform::Vector3 g = second.ghost[i], r = first.runner[i];
        EXPECT_NEAR(g.x, r.x, 4.0f) << i;
        EXPECT_NEAR(g.z, r.z, 1.0f) << i;
        ++compared;
    }
    EXPECT_GT(compared, 200u);
    EXPECT_EQ(frontend::ClientCalls::count("ReportLeaderboard:" + game::dailyBoard(day)), 2);

    // Another day, another track (told by the pieces and everything the generator placed).
    const Attempt other = attempt(day + 1);
    EXPECT_NE(other.runner, first.runner);
}
