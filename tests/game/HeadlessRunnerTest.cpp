/*
 * Drives the game's headless and window runners from command-line arguments and checks what they
 * leave behind: exit code, summary text, trace file and settings store. The usual path is an
 * argument list through parse() into runHeadless(), after which lines() reads the trace back for
 * comparison. The fixture's directory serves both as the run's data directory and as the place for
 * input scripts and traces. The signal tests instead fork a child for the run and watch it from
 * outside, through /proc and the files it creates, so they depend on Linux.
 */
#include "game/HeadlessRunner.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <thread>

#include "common/TestDir.h"
#include "game/RunnerOptions.h"
#include "game/WindowRunner.h"
#include "platform/core/Log.h"

namespace fs = std::filesystem;

namespace {

class HeadlessRunnerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The console log switch is global to the process, so SetUp and TearDown have to stay a
        // pair, or later tests would run silenced.
        dir = test_support::freshTestDir("runaway-runner");
        platform::Log::setConsoleEnabled(false);
    }
    // GoogleTest calls this even after a failed ASSERT in the test body, so the log switch and the
    // directory are restored on that path too.
    void TearDown() override {
        platform::Log::setConsoleEnabled(true);
        fs::remove_all(dir);
    }
    // Refused arguments fail the test but still return default options, because ASSERT cannot be
    // used in a function that returns a value.
    game::RunnerOptions parse(std::vector<std::string> args) {
        std::string error;
        auto o = game::parseRunnerOptions(args, error);
        EXPECT_TRUE(o) << error;
        return o.value_or(game::RunnerOptions{});
    }
    fs::path dir;
};

// A file that cannot be opened gives an empty vector and no error, so callers check the size
// before they index into it.
std::vector<std::string> lines(const fs::path& p) {
    std::ifstream in(p);
    std::vector<std::string> out;
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

}  // namespace

TEST_F(HeadlessRunnerTest, BadArgumentsAreRefused) {
    // The messages are compared whole, so rewording one in the parser means changing it here as
    // well.
    struct Case {
        std::vector<std::string> args;
        const char* error;
    } cases[] = {
        {{"--seed", "x"}, "bad --seed 'x'"},
        {{"--frame-time", "0"}, "bad --frame-time '0'"},
        {{"--screen", "1080"}, "bad --screen '1080' (expected WxH)"},
        {{"--duration", "1", "--frames", "2"}, "give --duration or --frames, not both"},
        {{"--bogus"}, "unknown argument '--bogus'"},
        {{"--scene"}, "--scene needs a value"},
        {{"--autoplay-gives-up", "-1"}, "bad --autoplay-gives-up '-1'"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(game::parseRunnerOptions(c.args, error));
        EXPECT_EQ(error, c.error);
    }
    auto o = parse({"--headless", "--screen", "720x1280", "--trace-keys", "a,b", "--frames", "3"});
    EXPECT_EQ(o.screenWidth, 720);
    EXPECT_EQ(o.traceKeys, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(o.frames, 3);
    // Left out, the option reads as a negative number, which cannot be mistaken for a given one:
    // "-1" is among the refused values above.
    EXPECT_LT(o.botGivesUp, 0);
    // The option switches autoplay on by itself; --autoplay is not passed here.
    auto g = parse({"--autoplay-gives-up", "20"});
    EXPECT_TRUE(g.autoplay);
    EXPECT_EQ(g.botGivesUp, 20);
}

TEST_F(HeadlessRunnerTest, WritesOneTraceLinePerFrame) {
    auto o = parse({"--headless", "--scene", "GameScene", "--frames", "3", "--data-dir", dir.string(), "--trace",
                    (dir / "t.jsonl").string(), "--trace-nodes", "Player,NoSuchNode", "--trace-keys",
                    "iPauseStatus,neverWritten"});
    std::string summary;
    ASSERT_EQ(game::runHeadless(o, summary), 0) << summary;
    auto l = lines(dir / "t.jsonl");
    ASSERT_EQ(l.size(), 3u);
    // A key joins the line once written; one never written stays out.
    const std::string first =
        "{\"frame\":1,\"time\":0.0166666667,\"scene\":\"GameScene\",\"keys\":{\"iPauseStatus\":0},"
        "\"nodes\":{\"Player\":{\"position\":[50,0.600000024,0],\"euler\":[0,0,0]}},\"run\":{\"energy\":100,";
    // Only the start of the line is compared, since the "run" object goes on with more values. The
    // time is 1/60 s, so the first line is written after one step, not before it. The brace
    // closing "nodes" straight after Player shows that the unknown NoSuchNode is left out without
    // failing the run.
    EXPECT_EQ(l[0].substr(0, first.size()), first);
    EXPECT_NE(l[1].find("\"keys\":{\"iPauseStatus\":0}"), std::string::npos) << l[1];
    EXPECT_NE(l[2].find("\"frame\":3"), std::string::npos);
    EXPECT_TRUE(fs::exists(dir / "settings.db"));
}

TEST_F(HeadlessRunnerTest, ABadInputScriptOrSceneIsExitCodeTwo) {
    std::ofstream(dir / "in.txt") << "0 key Up\n0.5 wobble\n";
    auto o = parse({"--headless", "--input", (dir / "in.txt").string(), "--data-dir", dir.string()});
    std::string summary;
    EXPECT_EQ(game::runHeadless(o, summary), 2);
    EXPECT_NE(summary.find("in.txt:2: unknown event 'wobble'"), std::string::npos) << summary;

    // Endless or odd files are refused with a message instead of being read.
    for (const std::string& bad : {std::string("/dev/zero"), dir.string()}) {
        // The summary string is reused from the run before; the exact comparison below also shows
        // that a run replaces its text and does not append to it.
        auto ob = parse({"--headless", "--input", bad, "--data-dir", dir.string()});
        EXPECT_EQ(game::runHeadless(ob, summary), 2);
        EXPECT_EQ(summary, "bad input script: cannot read " + bad + ": not a regular file");
    }

    auto o2 = parse({"--headless", "--scene", "Atlantis", "--data-dir", dir.string()});
    EXPECT_EQ(game::runHeadless(o2, summary), 2);
    EXPECT_EQ(summary, "unknown scene 'Atlantis'");
}

TEST_F(HeadlessRunnerTest, QuitInTheScriptEndsTheRunEarly) {
    // Frame 6 falls at 6/60 = 0.1 s and is still traced although it carries the quit. Without the
    // quit, 5 s would give about 300 lines.
    std::ofstream(dir / "in.txt") << "0.1 quit\n";
    auto o = parse({"--headless", "--duration", "5", "--input", (dir / "in.txt").string(), "--data-dir", dir.string(),
                    "--trace", (dir / "t.jsonl").string()});
    std::string summary;
    ASSERT_EQ(game::runHeadless(o, summary), 0);
    EXPECT_EQ(lines(dir / "t.jsonl").size(), 6u);  // the frame at 0.1 s is the sixth
}

TEST_F(HeadlessRunnerTest, ClicksReachWidgetsByPathAndTheTraceShowsTheUi) {
    // The events are spread over the 40 frames (about 0.67 s), so the last one, at 0.5 s, still
    // has some ten frames in which to show up in the trace.
    std::ofstream(dir / "in.txt") << "0.1 click UI/Panel/SoundToggle\n"
                                     "0.3 click UI/Panel/Language\n"
                                     "0.5 key Down\n";
    auto o = parse({"--headless", "--scene", "UiSample", "--frames", "40", "--input", (dir / "in.txt").string(),
                    "--data-dir", dir.string(), "--trace", (dir / "t.jsonl").string()});
    std::string summary;
    ASSERT_EQ(game::runHeadless(o, summary), 0) << summary;
    auto l = lines(dir / "t.jsonl");
    ASSERT_EQ(l.size(), 40u);
    // This is frame 2, at about 0.03 s, and so still shows the widgets as they were before the
    // first click at 0.1 s.
    const std::string& first = l[1];
    EXPECT_NE(first.find("\"ui\":{\"panels\":[\"UI/Panel\","), std::string::npos) << first;
    EXPECT_NE(first.find("\"UI/Title\":\"Widget toolkit\""), std::string::npos);
    EXPECT_NE(first.find("\"UI/Panel/SoundToggle\":true"), std::string::npos);
    EXPECT_NE(first.find("\"UI/Panel/Volume\":0.600000024"), std::string::npos);
    EXPECT_NE(first.find("\"focus\":\"UI/Panel/Play\""), std::string::npos);
    const std::string& last = l.back();
    EXPECT_NE(last.find("\"UI/Panel/SoundToggle\":false"), std::string::npos) << last;
    EXPECT_NE(last.find("\"UI/Title\":\"界面组件\""), std::string::npos) << "the language button switched every label";
    EXPECT_EQ(last.find("\"focus\":\"UI/Panel/Play\""), std::string::npos) << "Down moved the focus";
}

namespace {

// Whether a process has a handler of its own for `sig`, by the kernel's account of it.
bool catches(pid_t pid, int sig) {
    // If the process is gone the file does not open, the loop reads nothing and the answer is
    // false.
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);) {
        // The value is a hexadecimal mask in which signal n has bit n - 1. SIGTERM is 15, so its
        // bit is 14 and a mask of 4000 means that it alone is caught. The label takes 7
        // characters, and stoull skips the tab after it.
        if (line.starts_with("SigCgt:")) return (std::stoull(line.substr(7), nullptr, 16) >> (sig - 1)) & 1;
    }
    return false;
}

// Polls until `done` holds; the time limit only stops a test that hangs.
bool waitUntil(const std::function<bool()>& done) {
    // A steady clock keeps the limit unaffected by changes to the system time.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace

// A signal at any moment of the run, the first moments of start-up included, ends it as a quit
// does: the handlers are in place before the engine and its store are made.
TEST_F(HeadlessRunnerTest, TerminationSignalsEndTheRunAsAQuitDoes) {
    for (int sig : {SIGTERM, SIGINT}) {
        for (const bool whileStarting : {true, false}) {
            SCOPED_TRACE(std::to_string(sig) + (whileStarting ? " as the store is made" : " once handled"));
            // Each of the four runs needs a directory of its own: the wait below takes the
            // appearance of settings.db as its cue, and a file left by an earlier run would
            // satisfy it at once.
            const fs::path data = dir / (std::to_string(sig) + (whileStarting ? "-starting" : "-running"));
            // Hours of game time: only the signal ends it.
            auto o = parse({"--headless", "--autoplay", "--duration", "36000", "--data-dir", data.string()});
            pid_t child = ::fork();
            ASSERT_GE(child, 0);
            // The child must not return into the test, or a second copy of the test program would
            // carry on. It leaves by _exit, which also skips the exit handlers and buffered output
            // inherited from the parent. Status 3 means that the run failed or that its summary
            // did not mention the quit signal.
            if (child == 0) {
                std::string summary;
                int code = game::runHeadless(o, summary);
                bool said = summary.find("until a quit signal") != std::string::npos;
                ::_exit(code == 0 && said ? 0 : 3);
            }
            auto handled = [&] { return catches(child, SIGTERM) && catches(child, SIGINT); };
            if (whileStarting) {
                EXPECT_TRUE(waitUntil([&] { return fs::exists(data / "settings.db"); }));
                // Asked once, without polling: as soon as the store is visible the handlers have
                // to be there already, so this line checks the order of start-up.
                EXPECT_TRUE(handled()) << "the store came before the handlers";
            } else {
                // Waits for the handlers alone, so the signal may arrive even before the store
                // exists.
                EXPECT_TRUE(waitUntil(handled));
            }
            ::kill(child, sig);
            int status = 0;
            ::waitpid(child, &status, 0);
            // WEXITSTATUS has a meaning only after a normal exit, so a child killed by the signal
            // has to stop the test here.
            ASSERT_TRUE(WIFEXITED(status)) << "ended by the signal itself";
            EXPECT_EQ(WEXITSTATUS(status), 0);
            // The quit's save left the file complete and without its write-ahead log.
            EXPECT_FALSE(fs::exists(data / "settings.db-wal"));
        }
    }
}

// The same for a run in a window (offscreen here): the handlers come before the engine, and SDL,
// which sets its own only where none is set, leaves them answering.
TEST_F(HeadlessRunnerTest, TerminationSignalsEndAWindowRunAsAQuitDoes) {
    const fs::path data = dir / "window";
    std::vector<std::string> args = {"--mute", "--duration", "36000", "--data-dir", data.string()};
    std::string error;
    auto window = game::takeWindowOptions(args, error);
    ASSERT_TRUE(window) << error;
    auto o = parse(args);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The driver is chosen in the child only, before SDL starts, so the parent's environment stays
    // as it was for later tests.
    if (child == 0) {
        ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
        std::string summary;
        ::_exit(game::runWindow(o, *window, summary) == 0 ? 0 : 3);
    }
    EXPECT_TRUE(waitUntil([&] { return fs::exists(data / "settings.db"); }));
    EXPECT_TRUE(catches(child, SIGTERM) && catches(child, SIGINT)) << "the store came before the handlers";
    ::kill(child, SIGTERM);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by the signal itself";
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_FALSE(fs::exists(data / "settings.db-wal"));
}

TEST_F(HeadlessRunnerTest, DrawnPositionsJoinTheTraceOnlyWhenAskedForAndChangeNothingElse) {
    // Both runs share the seed, the frame count and an empty store, so the drawn positions are the
    // only difference between their arguments.
    auto run = [&](const std::string& file, bool drawn) {
        std::vector<std::string> args = {"--headless",    "--scene",
                                         "GameScene",     "--autoplay",
                                         "--seed",        "5",
                                         "--frames",      "400",
                                         "--data-dir",    dir.string(),
                                         "--trace",       (dir / file).string(),
                                         "--trace-nodes", "Player,Main Camera"};
        if (drawn) args.insert(args.end(), {"--trace-drawn", "Player,NoSuchNode,Main Camera"});
        std::string summary;
        EXPECT_EQ(game::runHeadless(parse(args), summary), 0) << summary;
        fs::remove(dir / "settings.db");  // the second run starts from the same store
        return lines(dir / file);
    };
    auto plain = run("plain.jsonl", false);
    auto withDrawn = run("drawn.jsonl", true);
    ASSERT_EQ(plain.size(), 400u);
    ASSERT_EQ(withDrawn.size(), plain.size());
    for (size_t i = 0; i < plain.size(); ++i) {
        EXPECT_EQ(plain[i].find("\"drawn\""), std::string::npos);
        std::string line = withDrawn[i];
        const size_t at = line.find(",\"drawn\":{\"Player\":[");
        ASSERT_NE(at, std::string::npos) << line;
        // The first closing brace ends the "drawn" object because its entries are arrays; nested
        // objects in there would cut the search short.
        const size_t end = line.find('}', at);
        ASSERT_NE(line.substr(at, end - at).find("\"Main Camera\":["), std::string::npos);
        // Cutting from the comma before "drawn" through its closing brace must leave the plain
        // run's line, character for character.
        EXPECT_EQ(line.erase(at, end + 1 - at), plain[i]) << "frame " << i + 1;
    }
}

TEST_F(HeadlessRunnerTest, AJointNamedInTheTraceIsPosedAsTheClipsPlay) {
    // Headless, the skeletons are posed only for a trace that names a node: the runner's hips
    // bob up and down as it runs (on flat ground its own height stays the same).
    auto o = parse({"--headless", "--scene", "GameScene", "--autoplay", "--seed", "5", "--frames", "400", "--data-dir",
                    dir.string(), "--trace", (dir / "t.jsonl").string(), "--trace-nodes", "Hips,Player"});
    std::string summary;
    ASSERT_EQ(game::runHeadless(o, summary), 0) << summary;
    auto l = lines(dir / "t.jsonl");
    ASSERT_EQ(l.size(), 400u);
    // The height is the text between the first two commas after the node's name: from
    // "position":[50,0.6,0] it takes 0.6.
    auto heightOf = [](const std::string& line, const std::string& node) {
        const size_t at = line.find("\"" + node + "\":{\"position\":[");
        EXPECT_NE(at, std::string::npos) << line;
        const size_t y = line.find(',', at) + 1;
        return std::stod(line.substr(y, line.find(',', y) - y));
    };
    std::set<long> heights;  // of the hips above the runner's node, in millimetres
    // The first 200 frames are skipped, as the run stands frozen through its countdown of about 3
    // s, or 180 frames. Subtracting the runner's own height keeps jumps from passing for movement
    // of the hips.
    for (size_t i = 200; i < l.size(); ++i)
        heights.insert(std::lround(1000 * (heightOf(l[i], "Hips") - heightOf(l[i], "Player"))));
    // A skeleton that was never posed would keep one height, give or take rounding, and not reach
    // 20 different ones.
    EXPECT_GT(heights.size(), 20u);
}
