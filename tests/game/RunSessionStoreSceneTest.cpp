// The run's signals on the game's own store, with the settings in SQLite: a running or paused run
// saves nothing, a stale signal in the file from an older build never reaches the run, and the
// file keeps the lasting values only.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/TestDir.h"
#include "game/AutoPlayer.h"
#include "game/GameEngine.h"
#include "game/RunnerOptions.h"
#include "game/Scenes.h"
#include "platform/core/Log.h"
#include "platform/scene/Engine.h"
#include "platform/store/SettingsStore.h"
#include "run/InGameScript.h"
#include "session/StatusKeys.h"

namespace {

namespace fs = std::filesystem;
using session::PauseStatus;
using session::ResumeStatus;
namespace key = session::key;

class RunSessionStoreSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::Log::setConsoleEnabled(false);
        dir = test_support::freshTestDir("runaway-run-store");
    }
    void TearDown() override {
        platform::Log::setConsoleEnabled(true);
        fs::remove_all(dir);
    }
    std::unique_ptr<platform::Engine> makeEngine() {
        game::RunnerOptions o;
        o.headless = true;
        o.seed = 7;
        o.seedGiven = true;
        o.dataDir = dir.string();
        std::string used;
        return game::makeGameEngine(o, used);
    }
    fs::path dir;
};

TEST_F(RunSessionStoreSceneTest, ARunningOrPausedRunSavesNothingAndTheFileKeepsOnlyLastingValues) {
    {
        // What an older build left: a pause it never resumed and the score of its last run.
        platform::SettingsStore old((dir / "settings.db").string());
        // By name: through their handles the store would keep them in memory.
        old.setInt(key::iPauseStatus.name(), static_cast<int>(PauseStatus::Paused));
        old.setInt(key::iResumeStatus.name(), static_cast<int>(ResumeStatus::CountingDown));
        old.setInt(key::levelScore.name(), 999);
        old.setInt(key::longestRun, 40);
        old.setInt("GuideDone", 1);  // no first-run hints to remember
        ASSERT_TRUE(old.save());
    }
    {
        auto engine = makeEngine();
        EXPECT_FALSE(engine->store().hasKey(key::iPauseStatus));
        EXPECT_FALSE(engine->store().hasKey(key::levelScore));
        EXPECT_EQ(engine->store().getInt(key::longestRun, 0), 40);
        game::AutoPlayer bot;
        engine->setInputSource(&bot);
        ASSERT_TRUE(engine->scenes().loadSceneNow(game::kGameScene));
        auto* run = engine->find("Player")->getComponent<run::InGameScript>();
        ASSERT_NE(run, nullptr);
        // The first frames write the control mode, which is saved at once.
        for (int f = 0; f < 10; ++f) engine->runFrame(1.0 / 60);
        EXPECT_EQ(run->getLevelScore(), 0);  // not the stale 999
        engine->store().save();
        const uint64_t saves = engine->store().handOvers();

        // The countdown, some running (score and diamonds change every frame), a pause.
        for (int f = 0; f < 60 * 60 && run->isGamePaused(); ++f) engine->runFrame(1.0 / 60);
        ASSERT_FALSE(run->isGamePaused());
        for (int f = 0; f < 10 * 60 && !run->isEnergyZero(); ++f) engine->runFrame(1.0 / 60);
        EXPECT_GT(run->getLevelScore(), 0);
        session::setPauseStatus(PauseStatus::Requested);
        engine->runFrame(1.0 / 60);
        EXPECT_EQ(session::pauseStatus(), PauseStatus::Paused);
        for (int f = 0; f < 30 * 60; ++f) engine->runFrame(1.0 / 60);
        EXPECT_EQ(session::pauseStatus(), PauseStatus::Paused);
        EXPECT_EQ(engine->store().handOvers(), saves) << "the run's own keys were saved";
        EXPECT_FALSE(engine->store().dirty());
    }
    platform::SettingsStore file((dir / "settings.db").string());  // every row, as the file holds it
    EXPECT_EQ(file.getInt(key::ControlsType, -1), 1);
    EXPECT_EQ(file.getInt(key::longestRun, 0), 40);
    // The rows the older build wrote stay as they were; the run wrote none of its signals.
    EXPECT_EQ(file.getInt(key::iPauseStatus, -1), static_cast<int>(PauseStatus::Paused));
    EXPECT_EQ(file.getInt(key::levelScore, -1), 999);
    for (const std::string& k : session::transientKeys())
        if (k != key::iPauseStatus.name() && k != key::iResumeStatus.name() && k != key::levelScore.name()) {
            EXPECT_FALSE(file.hasKey(k)) << k;
        }
}

}  // namespace
