// Runs recorded in a session play again exactly, headless, and a replay credits nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "common/TestDir.h"
#include "frontend/ClientCalls.h"
#include "game/AutoPlayer.h"
#include "game/GameEngine.h"
#include "game/HeadlessRunner.h"
#include "game/MenuPilot.h"
#include "game/RunRecords.h"
#include "game/Scenes.h"
#include "game/Trace.h"
#include "platform/core/Log.h"
#include "platform/headless/ScriptedInput.h"
#include "platform/scene/Engine.h"
#include "platform/ui/UiSystem.h"

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened reads as an empty string, so two missing files compare equal; check
// for content first where that matters.
std::string fileText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// "frame":N of a trace line.
long long frameOf(const std::string& line) { return std::stoll(line.substr(line.find(':') + 1)); }

// Each test but the last plays a session with startSession and playUntil, then replays the record
// it left and compares the two. The trace map is what a replay is held against, so traceLine must
// get the same arguments wherever its lines are compared whole.
class ReplaySceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::Log::setConsoleEnabled(false);
        dir = test_support::freshTestDir("runaway-replay");
    }
    // The console switch belongs to the whole process, not to this fixture, so it is turned back
    // on for the tests that follow.
    void TearDown() override {
        platform::Log::setConsoleEnabled(true);
        fs::remove_all(dir);
    }

    // A session as a window plays it: the bot through the menus into a run, with a script's
    // swipes, tilt and a trip to the background on top, at frame steps that vary; traced like
    // the headless runner traces, until the first run has ended and the menu is back.
    void startSession(const std::string& script) {
        game::RunnerOptions o;
        o.dataDir = (dir / "data").string();
        o.seed = 77;
        o.screenWidth = 540;
        o.screenHeight = 960;
        engine = game::makeGameEngine(o, dataDir);
        records = &engine->system<game::RunRecords>();
        records->enableRecording(fs::path(dataDir) / "replays", 1.0 / 60.0);
        std::string error;
        input = platform::ScriptedInput::parse(script, error);
        ASSERT_TRUE(input) << error;
        // The engine's UI is looked up at each click rather than held, and a click asked for
        // before there is a UI system resolves to nothing.
        input->setClickResolver([this](std::string_view path) -> std::optional<platform::Vector2> {
            auto* ui = engine->findSystem<platform::UiSystem>();
            return ui ? ui->clickPoint(path) : std::nullopt;
        });
        // Input is a chain: the engine polls the pilot, which wraps the bot, which wraps the
        // script. Each holds a plain pointer to the next, so none of the three may be replaced
        // while the engine still uses the pilot.
        bot = std::make_unique<game::AutoPlayer>(&*input);
        bot->givesUpAfter = 9;
        pilot = std::make_unique<game::MenuPilot>(bot.get());
        engine->setInputSource(pilot.get());
        engine->scenes().loadSceneNow(game::kStartScene);
    }
    // Runs frames until done() holds, checking it before each one. The steps repeat in a cycle
    // that starts afresh on every call: with 12 steps, frame 13 (counted from 0) takes the step at
    // index 1. The list must not be empty. The limit counts frames, not time; the default is 7200,
    // and reaching it without done() fails the test.
    void playUntil(const std::function<bool()>& done, const std::vector<double>& steps, int limit = 60 * 120) {
        for (int i = 0; i < limit && !done(); ++i) {
            engine->runFrame(steps[static_cast<size_t>(i) % steps.size()]);
            // The field is registered after the frame that brought the UI system and before that
            // frame's line is written, so the line already has it. The flag keeps a second
            // playUntil in the same test from registering it twice.
            if (!uiTraced && engine->findSystem<platform::UiSystem>()) {
                game::registerTraceField("ui", [](platform::Engine& e, std::string& out) {
                    if (auto* ui = e.findSystem<platform::UiSystem>()) ui->appendTrace(out);
                });
                uiTraced = true;
            }
            const std::string line = game::traceLine(*engine, {}, {"Player"});
            // Keyed by the frame number in the line itself: a later line with the same number
            // replaces the earlier one.
            trace[frameOf(line)] = line;
        }
        ASSERT_TRUE(done());
    }
    // The menu scene alone is not enough, as the session goes through the menus before its first
    // run too.
    bool runEnded() const { return !pilot->runs().empty() && engine->scenes().activeSceneName() == game::kMenuScene; }

    fs::path dir;
    std::string dataDir;
    std::unique_ptr<platform::Engine> engine;
    game::RunRecords* records = nullptr;
    std::optional<platform::ScriptedInput> input;
    std::unique_ptr<game::AutoPlayer> bot;
    std::unique_ptr<game::MenuPilot> pilot;
    bool uiTraced = false;
    std::map<long long, std::string> trace;
};

// Positions are for the 540 by 960 screen set in startSession: x 270 is its middle, y 480 half its
// height. The trip to the background is what the first test looks for as the pause menu.
const char* kScript =
    "6.0 swipe 270 300 270 700 0.15\n"
    "7.0 tilt 0.2 -0.9 0.1\n"
    "8.0 background\n"
    "8.5 foreground\n"
    "10.0 swipe 100 480 450 480 0.1\n"
    "10.5 key Left\n";

}  // namespace

TEST_F(ReplaySceneTest, ARecordedRunReplaysHeadlessToTheSameTrace) {
    startSession(kScript);
    // A window's frames: mostly a 60 Hz display, a slower stretch, hitches, a long stall.
    playUntil([this] { return runEnded(); }, {1.0 / 60, 1.0 / 60, 1.0 / 60, 0.021, 1.0 / 60, 1.0 / 30, 0.0173, 1.0 / 60,
                                              1.0 / 144, 0.15, 1.0 / 60, 0.05});
    engine->sendApplicationQuit();
    // Trace fields are registered apart from any engine, so dropping the engine alone would leave
    // this session's field in place for the headless run.
    game::clearTraceFields();
    engine.reset();

    const fs::path record = fs::path(dataDir) / "replays" / "last.rec";
    std::string error;
    auto recorded = game::readRecordFile(record, error);
    ASSERT_TRUE(recorded) << error;
    ASSERT_GT(recorded->frames, 300u);

    game::RunnerOptions o;
    o.headless = true;
    o.replayFile = record.string();
    o.traceFile = (dir / "replay.jsonl").string();
    // The same node list as in playUntil: the lines are compared as whole strings, so any
    // difference in what is traced would fail.
    o.traceNodes = {"Player"};
    std::string summary;
    ASSERT_EQ(game::runHeadless(o, summary), 0) << summary;
    EXPECT_NE(summary.find("replayed " + std::to_string(recorded->frames) + " of"), std::string::npos) << summary;

    std::ifstream in(o.traceFile);
    size_t lines = 0;
    bool sawBackground = false;
    for (std::string line; std::getline(in, line); ++lines) {
        const long long f = frameOf(line);
        ASSERT_TRUE(trace.count(f)) << "frame " << f << " was not in the session";
        ASSERT_EQ(line, trace[f]) << "frame " << f;
        sawBackground = sawBackground || line.find("HUD/PauseMenu") != std::string::npos;
    }
    // The loop only shows that the lines written match; a replay that stopped early would pass it
    // and fail here.
    EXPECT_EQ(lines, recorded->frames);
    EXPECT_TRUE(sawBackground) << "the trip to the background paused the run";
    // The run's first frame is the first frame of the game scene, its last the switch to the menu.
    EXPECT_NE(trace[static_cast<long long>(recorded->frameCount) + 1].find("\"scene\":\"GameScene\""),
              std::string::npos);
    // frameCount is the number of the last frame before the run: with 500 and a run of 400 frames,
    // the run is frames 501 to 900. A frame missing from the map gives an empty line, which fails
    // the check.
    EXPECT_NE(trace[static_cast<long long>(recorded->frameCount + recorded->frames)].find("\"scene\":\"MenuScene\""),
              std::string::npos);
}

// Takes a copy of all the run left behind, replays the run in the same engine, and expects each of
// those things unchanged.
TEST_F(ReplaySceneTest, AReplayCreditsNothingAndIsNotRecorded) {
    startSession(kScript);
    playUntil([this] { return runEnded(); }, {1.0 / 60});
    platform::SettingsStore& store = engine->store();
    // What the run left: balance, best distance, the results' report.
    const int diamonds = store.getInt("DiamondCount");
    const int best = store.getInt("longestRun");
    const int score = store.getInt("levelScore");
    const fs::path replays = fs::path(dataDir) / "replays";
    const std::string last = fileText(replays / "last.rec"), bestRecord = fileText(replays / "best.rec");
    // Without this, a record that was never written would pass the comparison after the replay.
    ASSERT_FALSE(last.empty());
    std::string error;
    auto record = game::readRecordFile(replays / "last.rec", error);
    ASSERT_TRUE(record) << error;
    // A run that earned nothing would leave the balance alone in any case, and the checks below
    // would prove little.
    ASSERT_GT(record->diamonds + record->score, 0);
    // The session's own run may have made calls; from here on the counts are the replay's.
    frontend::ClientCalls::clearMade();
    const std::string analytics = fileText(fs::path(dataDir) / "analytics" / "events.jsonl");

    engine->setInputSource(nullptr);  // nobody at the keys while it plays
    records->playNext(*record);
    engine->scenes().loadScene(game::kGameScene);
    bool played = false;
    playUntil(
        [&] {
            // Right after loadScene the menu is still active and the replay has not begun, so
            // without this flag the wait would be over before its first frame.
            played = played || records->replaying();
            return played && !records->replaying() && engine->scenes().activeSceneName() == game::kMenuScene;
        },
        {1.0 / 60});
    for (int i = 0; i < 30; ++i) engine->runFrame(1.0 / 60);  // the menu's own start

    // Shows that the replay really played the run through; the checks after it only show that
    // nothing changed.
    EXPECT_EQ(records->lastReplayScore(), record->score);
    EXPECT_EQ(store.getInt("DiamondCount"), diamonds);
    EXPECT_EQ(store.getInt("longestRun"), best);
    EXPECT_EQ(store.getInt("levelScore"), score);
    // The values above were read through a reference taken before the replay; this shows the
    // engine still hands out that same store.
    EXPECT_EQ(&engine->store(), &store);
    EXPECT_EQ(fileText(replays / "last.rec"), last);
    EXPECT_EQ(fileText(replays / "best.rec"), bestRecord);
    EXPECT_EQ(frontend::ClientCalls::count("ReportLeaderboard"), 0);
    EXPECT_EQ(frontend::ClientCalls::count("SetVaild"), 0);
    EXPECT_EQ(fileText(fs::path(dataDir) / "analytics" / "events.jsonl"), analytics);
    // Back on the main menu, not the results.
    EXPECT_NE(game::traceLine(*engine, {}, {}).find("MainMenu"), std::string::npos);
    engine->sendApplicationQuit();
    game::clearTraceFields();
}

TEST_F(ReplaySceneTest, TheWindowsKeysLeaveAndSpeedUpAReplayAndNeverReachIt) {
    startSession(kScript);
    playUntil([this] { return runEnded(); }, {1.0 / 60});
    std::string error;
    auto record = game::readRecordFile(fs::path(dataDir) / "replays" / "last.rec", error);
    ASSERT_TRUE(record) << error;
    const int diamonds = engine->store().getInt("DiamondCount");
    // What a person at the window presses while watching: F doubles, Up is the run's no more,
    // Escape leaves.
    const std::map<long long, std::string> recorded = trace;
    // Presses each key in one poll only, counted from when this source is set. F comes well before
    // Escape, so the replay has time at double speed before it is left.
    struct Keys final : platform::InputSource {
        int polls = 0;
        void poll(platform::Engine&, platform::InputState& state) override {
            for (auto [at, key] : {std::pair{60, platform::Key::F}, std::pair{90, platform::Key::Up},
                                   std::pair{240, platform::Key::Escape}})
                if (polls == at) state.pressKey(key);
            ++polls;
        }
    } keys;
    engine->setInputSource(&keys);
    records->playNext(*record);
    engine->scenes().loadScene(game::kGameScene);
    bool doubled = false, played = false;
    playUntil(
        [&] {
            played = played || records->replaying();
            doubled = doubled || records->doubleSpeed();
            // Checked before every frame, so the step count has to follow the speed on both sides
            // of the key press.
            EXPECT_EQ(records->framesPerStep(), records->doubleSpeed() ? 2 : 1);
            return played && !records->replaying();
        },
        {1.0 / 60});
    EXPECT_TRUE(doubled);
    EXPECT_LT(records->lastReplayScore(), record->score) << "left before the run's end";
    // Until it left, the run went as recorded (the banner aside).
    auto run = [](const std::string& line) { return line.substr(line.find("\"run\":")); };
    int compared = 0;
    for (long long f = static_cast<long long>(record->frameCount) + 1; trace.count(f) && recorded.count(f); ++f) {
        // Left early, the replay is back in the menu while the recorded run was still going, so
        // the comparison ends with the game scene.
        if (trace[f].find("\"scene\":\"GameScene\"") == std::string::npos) break;
        ASSERT_EQ(run(trace[f]), run(recorded.at(f))) << "frame " << f;
        ++compared;
    }
    // The loop may break at its first frame, so this makes sure that a real stretch was compared.
    EXPECT_GT(compared, 60);
    EXPECT_EQ(engine->store().getInt("DiamondCount"), diamonds);
    EXPECT_EQ(engine->inputSource(), &keys) << "the window's input is the session's again";
    for (int i = 0; i < 5; ++i) engine->runFrame(1.0 / 60);
    EXPECT_EQ(engine->scenes().activeSceneName(), game::kMenuScene);
    engine->sendApplicationQuit();
    game::clearTraceFields();
}

// No session is needed here: the runner gets each record straight from its options.
TEST_F(ReplaySceneTest, TheRunnerRefusesARecordItCannotPlayWithTheReason) {
    const fs::path garbage = dir / "garbage.rec";
    std::ofstream(garbage, std::ios::binary) << "not a record at all";
    // Only the version differs from a default record, so the refusal is for the version and not
    // for unreadable bytes.
    game::RunRecord other;
    other.version = "9.9.9";
    const fs::path foreign = dir / "foreign.rec";
    std::ofstream(foreign, std::ios::binary) << other.encode();
    // Each case fills either the file or the code; the error is a part of the summary, not the
    // whole of it.
    struct Case {
        std::string file, code, error;
    } cases[] = {
        {garbage.string(), "", "cannot play the record: " + garbage.string() + ": not a run record"},
        {foreign.string(), "", "a run record of version 9.9.9"},
        {(dir / "missing.rec").string(), "", "No such file"},
        {"", "RUNAWAY-AAAA", "a damaged code"},
    };
    for (const Case& c : cases) {
        game::RunnerOptions o;
        o.headless = true;
        o.replayFile = c.file;
        o.replayCode = c.code;
        std::string summary;
        // A record that cannot be played ends with 2, where a finished replay gives 0.
        EXPECT_EQ(game::runHeadless(o, summary), 2) << summary;
        EXPECT_NE(summary.find(c.error), std::string::npos) << summary;
    }
}
