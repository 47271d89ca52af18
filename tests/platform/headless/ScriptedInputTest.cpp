/*
 * Checks input scripts from their text form to their effect on a running engine. Text goes through
 * parse, or through load when it comes from a file, and yields events ordered by time or an error
 * text. The result is then handed to an Engine as its input source, and each runFrame advances the
 * clock and delivers the events that have become due. The engine tests use a fixed step of 1/60 s,
 * so the frame of each event can be worked out by hand.
 */
#include "platform/headless/ScriptedInput.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/core/Log.h"
#include "platform/scene/Engine.h"

using namespace platform;

TEST(ScriptedInput, MalformedLinesNameTheirLine) {
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"0 key Up\nx key Up\n", "2: bad time 'x'"},
        {"0.5\n", "1: missing event"},
        {"# comment\n\n1 key Nope\n", "3: unknown key 'Nope'"},
        {"1 press 10\n", "1: press needs X Y"},
        {"1 swipe 0 0 10 10\n", "1: swipe needs X1 Y1 X2 Y2 SECONDS"},
        {"1 swipe 0 0 10 10 -1\n", "1: swipe needs X1 Y1 X2 Y2 SECONDS"},
        {"1 tilt 1 2 x\n", "1: tilt needs AX AY AZ"},
        {"1 quit now\n", "1: quit takes no arguments"},
        {"1 jump\n", "1: unknown event 'jump'"},
        {"-1 key Up\n", "1: bad time '-1'"},
        // Hostile tokens are quoted short and printable.
        {"1 key \x01\x1b[2Jabcdefghijklmnopqrstuvwxyz\n", "1: unknown key '?\?[2Jabcdefghijklmnopqrs...'"},
        {"1 \x7f\xff\n", "1: unknown event '?\?'"},
    };
    // Errors are compared whole. Line numbers count from 1 and include comments and blank lines,
    // hence 3 for the Nope case. In the long key, two control characters become question marks and
    // the token is cut after 24 characters, before the dots. The backslash between question marks
    // in the table keeps them from forming a trigraph.
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(ScriptedInput::parse(c.text, error)) << c.text;
        EXPECT_EQ(error, c.error);
    }
    std::string error;
    auto ok = ScriptedInput::parse("0 key up # lower case is fine\n 1.5 press 1 2\n2 release 1 2\n", error);
    ASSERT_TRUE(ok) << error;
    EXPECT_EQ(ok->events().size(), 3u);
}

TEST(ScriptedInput, EventsArriveInTheFirstFrameAtOrAfterTheirTime) {
    std::string error;
    auto input = ScriptedInput::parse(
        "0.05 key W\n"
        "0.10 swipe 100 100 300 100 0.05\n"
        "0.30 press 5 5\n"
        "0.30 release 6 6\n"  // same time as the press: seen one frame later
        "0.40 tilt 0.5 0 0\n",
        error);
    ASSERT_TRUE(input) << error;
    Engine engine;
    // The engine gets only a pointer. The input is declared before the engine and so is destroyed
    // after it.
    engine.setInputSource(&*input);
    struct Frame {
        bool w, down, up, held;
        Vector2 pos;
    };
    std::vector<Frame> frames;
    for (int i = 0; i < 30; ++i) {
        engine.runFrame(1.0 / 60);
        auto& s = engine.input();
        // The engine's input state changes with each frame, so the values are copied out for
        // checking after the run.
        frames.push_back({s.keysPressed.test(static_cast<size_t>(Key::W)), s.pointerDown, s.pointerUp, s.pointerHeld,
                          s.pointerPosition});
    }
    // Frame k (0-based) runs at time (k+1)/60.
    EXPECT_FALSE(frames[1].w);
    EXPECT_TRUE(frames[2].w);     // 0.05 s
    EXPECT_FALSE(frames[3].w);    // a key press lasts one frame
    EXPECT_TRUE(frames[5].down);  // 0.10 s
    EXPECT_EQ(frames[5].pos, Vector2(100, 100));
    EXPECT_TRUE(frames[6].held);
    // Frame 6 runs at 7/60 = 0.1167 s, a third of the way through the 0.05 s swipe, so x is about
    // 100 + 200/3 = 166.67.
    EXPECT_NEAR(frames[6].pos.x, 100 + 200 * (7.0 / 60 - 0.1) / 0.05, 0.01);
    EXPECT_TRUE(frames[8].up);  // 0.15 s: released at the end point
    EXPECT_EQ(frames[8].pos, Vector2(300, 100));
    // Frame 17 runs at 18/60 = 0.30 s, when both the press and the release are due. The release is
    // held back to frame 18, since otherwise a script would see both in a single frame.
    EXPECT_TRUE(frames[17].down);
    EXPECT_FALSE(frames[17].up);
    EXPECT_TRUE(frames[18].up);
    EXPECT_EQ(frames[18].pos, Vector2(6, 6));
    // The tilt came at 0.40 s, in frame 23, and still holds after the last frame: unlike a key
    // press it stays until changed.
    EXPECT_EQ(engine.input().acceleration, Vector3(0.5f, 0, 0));
    EXPECT_TRUE(input->finished());
}

TEST(ScriptedInput, LifecycleEventsReachTheEngine) {
    // Records pause changes in order, so that a repeated or missing call shows up in the
    // comparison.
    struct Watch : Script {
        std::vector<bool> pauses;
        bool quit = false;
        void onApplicationPause(bool p) override { pauses.push_back(p); }
        void onApplicationQuit() override { quit = true; }
    };
    std::string error;
    auto input = ScriptedInput::parse("0.02 background\n0.05 foreground\n0.1 quit\n", error);
    ASSERT_TRUE(input);
    Engine engine;
    engine.setInputSource(&*input);
    auto* w = engine.createNode("W")->addComponent<Watch>();
    // Wakes the script before the first frame, so it is already live when the events arrive.
    engine.awakeNewScripts();
    // The quit at 0.1 s falls in the sixth frame; the limit of ten only ends the loop if it never
    // arrives.
    for (int i = 0; i < 10 && !engine.quitRequested(); ++i) engine.runFrame(1.0 / 60);
    EXPECT_EQ(w->pauses, (std::vector<bool>{true, false}));
    EXPECT_TRUE(w->quit);
}

TEST(ScriptedInput, LoadRefusesWhatIsNotABoundedRegularFile) {
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("runaway-scripted-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "folder");
    // A pipe without a writer would block a plain open for reading, so load has to refuse it
    // without hanging.
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    {
        std::ofstream big(dir / "big.txt");
        big << "0 key Up\n";
    }
    // Growing the file to one byte over the limit avoids writing 16 MiB. The valid first line
    // shows that size alone is the reason for refusal.
    fs::resize_file(dir / "big.txt", ScriptedInput::kMaxScriptBytes + 1);
    // The temporary stream closes at the end of the statement, so the file is complete before load
    // sees it. The second line is blank apart from its length, one character over the limit.
    std::ofstream(dir / "long.txt") << "0 key Up\n" << std::string(ScriptedInput::kMaxLineLength + 1, ' ') << "\n";
    std::ofstream(dir / "ok.txt") << "0 key Up\n";

    struct Case {
        std::string path;
        std::string error;
    } cases[] = {
        {"/dev/zero", "/dev/zero: not a regular file"},
        {(dir / "folder").string(), "folder: not a regular file"},
        {(dir / "pipe").string(), "pipe: not a regular file"},
        {(dir / "big.txt").string(), "big.txt: larger than 16 MiB"},
        {(dir / "long.txt").string(), "long.txt:2: line longer than 1024 characters"},
        {(dir / "absent.txt").string(), "absent.txt: No such file or directory"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(ScriptedInput::load(c.path, error)) << c.path;
        // Only a part is looked for, since the message starts with the full path, which differs
        // per run.
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
    std::string error;
    EXPECT_TRUE(ScriptedInput::load((dir / "ok.txt").string(), error)) << error;
    fs::remove_all(dir);
}

TEST(ScriptedInput, ALongScriptOutOfOrderComesOutSortedAndStable) {
    // Written backwards, with pairs at equal times: the events come out by time, and equal
    // times keep the order of their lines.
    std::string text;
    const int n = 200000;
    // Times run from 99999 down to 0, the worst case for an insertion that expects sorted lines;
    // at this size a quadratic sort would be noticeably slow.
    for (int i = n / 2 - 1; i >= 0; --i) {
        text += std::to_string(i) + " key Up\n";
        text += std::to_string(i) + " press 1 2\n";
    }
    std::string error;
    auto input = ScriptedInput::parse(text, error);
    ASSERT_TRUE(input) << error;
    const auto& ev = input->events();
    ASSERT_EQ(ev.size(), static_cast<size_t>(n));
    // After sorting, the pair for time t sits at indexes 2t and 2t + 1, with the key first as in
    // the text.
    for (size_t i = 0; i < ev.size(); i += 2) {
        EXPECT_EQ(ev[i].time, static_cast<double>(i / 2));
        EXPECT_EQ(ev[i].type, ScriptedInput::Type::Key);
        EXPECT_EQ(ev[i + 1].type, ScriptedInput::Type::Press);
        // Stops at the first wrong pair, which would otherwise be followed by thousands of
        // messages.
        if (::testing::Test::HasFailure()) break;
    }
}
