/*
 * Records input frame by frame with InputRecorder and plays the bytes back with InputPlayback,
 * comparing what scripts could see in each frame. Recording calls begin once and then frame after
 * the changes of each frame; playback needs the same frame count, base step and InputStart,
 * because the bytes do not hold them. In each played frame nextStep is read first, then the
 * state's beginFrame runs, then poll applies the changes. Further tests check that idle frames
 * take no space and that damaged bytes are refused with a reason.
 */
#include "platform/headless/InputRecord.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/scene/Engine.h"

using namespace platform;

namespace {

// What a frame's scripts can see of the input, and the notifications they got.
struct Seen {
    std::string keysPressed, keysHeld;
    bool down, up, held;
    Vector2 at;
    Vector3 tilt;
    int w, h;
    bool device;
    std::vector<int> notices;  // 1 pause, 0 resume
    // Compares every field exactly, floats included, so a field added here becomes part of the
    // check by itself.
    bool operator==(const Seen&) const = default;
};

// The out pointer must be set before the first pause or resume arrives, since it is used without a
// check.
struct Notices final : Script {
    std::vector<int>* out = nullptr;
    void onApplicationPause(bool paused) override { out->push_back(paused ? 1 : 0); }
};

Seen seen(const InputState& s, std::vector<int>& notices) {
    // The initialiser is positional, so its order has to follow the fields of Seen.
    Seen r{s.keysPressed.to_string(),
           s.keysHeld.to_string(),
           s.pointerDown,
           s.pointerUp,
           s.pointerHeld,
           s.pointerPosition,
           s.acceleration,
           s.screenWidth,
           s.screenHeight,
           s.onDevice,
           notices};
    // Cleared only after the copy above, so the next frame's snapshot holds just the notices that
    // came since this one.
    notices.clear();
    return r;
}

using Frame = std::function<void(Engine&, InputState&)>;

}  // namespace

// Every kind of change a source makes, at steps that vary as a window's do: played back, each
// frame shows the scripts what they saw when it was recorded, at the same step.
TEST(InputRecord, PlaysBackWhatEachFrameSaw) {
    const double base = 1.0 / 60.0;
    // One frame to replay: the step length given to the recorder and the change made to the input
    // or the engine.
    struct Step {
        double seconds;
        Frame change;
    };
    auto none = [](Engine&, InputState&) {};
    const std::vector<Step> frames = {
        {base, [](Engine&, InputState& s) { s.pressKey(Key::Up); }},
        {base, [](Engine&, InputState& s) { s.releaseKey(Key::Up); }},
        {0.05,
         [](Engine&, InputState& s) {  // a tap within one frame, and a hitch
             // The key is up again when the frame ends, so a log of held keys alone would miss
             // this tap.
             s.pressKey(Key::Left);
             s.releaseKey(Key::Left);
         }},
        {base,
         [](Engine&, InputState& s) {
             s.pressPointer({540, 300});
         }},
        {0.021,
         [](Engine&, InputState& s) {
             // Fractions must come back unchanged, because positions are compared exactly.
             s.movePointer({600.5f, 310.25f});
         }},
        {0.021,
         [](Engine&, InputState& s) {
             s.movePointer({700, 320});
         }},
        {1.0 / 3.0,
         [](Engine&, InputState& s) {
             s.releasePointer({720, 330});
         }},
        {base,
         [](Engine&, InputState& s) {  // a release, then the next press in the same frame
             s.pressPointer({10, 20});
         }},
        {base,
         [](Engine&, InputState& s) {
             // The release comes first, so the frame ends on a new press; playback must reproduce
             // the combination in a single poll.
             s.releasePointer({12, 22});
             s.pressPointer({12, 22});
         }},
        {base,
         [](Engine&, InputState& s) {
             s.acceleration = {0.1f, -0.9f, 0.25f};
         }},
        {base, [](Engine& e, InputState&) { e.sendApplicationPause(true); }},
        {0.7,
         [](Engine& e, InputState& s) {
             // The notice goes through the engine while the size is a plain field of the state, so
             // one frame mixes both routes into the log.
             e.sendApplicationPause(false);
             s.screenWidth = 1260;
             s.screenHeight = 540;
         }},
        {base, none},
        {1.0 / 60.0 + 1e-9, [](Engine&, InputState& s) { s.pressKey(Key::Escape); }},
        {base,
         [](Engine&, InputState& s) {
             s.releaseKey(Key::Escape);
             s.onDevice = true;
         }},
    };

    // These live outside the block below because the recording engine ends with it, while the
    // results are compared afterwards. Both engines' scripts also write into notices.
    std::vector<int> notices;
    std::vector<Seen> recorded;
    std::vector<double> steps;
    InputRecorder recorder;
    InputStart start;
    {
        Engine engine;
        engine.createNode("N")->addComponent<Notices>()->out = &notices;
        engine.runFrame(base);
        // Set before begin, so it belongs to the start state and not to the logged changes.
        engine.input().pressKey(Key::Down);  // held from before the record starts
        engine.input().pointerPosition = {5, 5};
        recorder.begin(engine.input(), base);
        engine.setInputObserver(&recorder);  // for the notifications; the frames are fed below
        start = recorder.start();
        for (const Step& f : frames) {
            InputState& s = engine.input();
            s.beginFrame();
            f.change(engine, s);
            // The recorder is fed by hand with the listed step, so no real frame time enters the
            // log.
            recorder.frame(f.seconds, s);
            steps.push_back(f.seconds);
            recorded.push_back(seen(s, notices));
        }
    }
    ASSERT_EQ(recorder.frames(), frames.size());

    std::string error;
    auto playback = InputPlayback::decode(recorder.bytes(), recorder.frames(), base, start, error);
    ASSERT_TRUE(playback) << error;
    Engine engine;
    engine.createNode("N")->addComponent<Notices>()->out = &notices;
    // Same warm-up frame as on the recording side, so both engines start from like conditions
    // before the start state is applied.
    engine.runFrame(base);
    notices.clear();
    start.applyTo(engine.input());
    // Nothing pressed Down in this engine, so it can only have come from the start state.
    EXPECT_TRUE(engine.input().keysHeld.test(static_cast<size_t>(Key::Down)));
    for (size_t i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_FALSE(playback->finished());
        // Compared for exact equality: 1/3 s and 1/60 s + 1e-9 are not whole microseconds, so a
        // step rounded to microseconds would fail here.
        EXPECT_EQ(playback->nextStep(), steps[i]);
        engine.input().beginFrame();
        playback->poll(engine, engine.input());
        EXPECT_EQ(seen(engine.input(), notices), recorded[i]);
    }
    EXPECT_TRUE(playback->finished());
}

TEST(InputRecord, ASteadyStepAndNoInputCostNothing) {
    Engine engine;
    InputRecorder recorder;
    // Frames that match the base step given here and change nothing add no bytes; 36000 of them
    // are ten minutes at 60 frames a second.
    recorder.begin(engine.input(), 1.0 / 60.0);
    for (int i = 0; i < 36000; ++i) recorder.frame(1.0 / 60.0, engine.input());
    EXPECT_EQ(recorder.bytes().size(), 0u);
    // A hitch is one item; a new steady step two (its first frame, then the step from there on).
    recorder.frame(0.05, engine.input());
    const size_t hitch = recorder.bytes().size();
    EXPECT_LE(hitch, 10u);  // the streams' lengths, 36000 frames on, 50000 us
    for (int i = 0; i < 100; ++i) recorder.frame(1.0 / 30.0, engine.input());
    // Allows at most 10 bytes for each of the two items, however many frames follow at the new
    // step.
    EXPECT_LE(recorder.bytes().size(), hitch + 2 * 10);
    std::string error;
    auto p = InputPlayback::decode(recorder.bytes(), recorder.frames(), 1.0 / 60.0, recorder.start(), error);
    ASSERT_TRUE(p) << error;
    double total = 0;
    while (!p->finished()) {
        total += p->nextStep();
        p->poll(engine, engine.input());
    }
    // Summed by repeated addition in the order of playback, because floating-point rounding
    // depends on it; 36000 * (1.0 / 60.0) might differ in the last bits.
    double expected = 0;
    for (int i = 0; i < 36000; ++i) expected += 1.0 / 60.0;
    expected += 0.05;
    for (int i = 0; i < 100; ++i) expected += 1.0 / 30.0;
    EXPECT_EQ(total, expected);
}

TEST(InputRecord, ADamagedLogIsRefused) {
    Engine engine;
    InputRecorder recorder;
    recorder.begin(engine.input(), 1.0 / 60.0);
    engine.input().pressKey(Key::Up);
    recorder.frame(1.0 / 60.0, engine.input());
    engine.input().pressPointer({3, 4});
    recorder.frame(0.02, engine.input());
    const std::string good = recorder.bytes();
    // The error member is a fragment that the reported message must contain. The byte texts below
    // pass their length explicitly, since a zero byte would otherwise end the literal.
    struct Case {
        std::string bytes;
        uint64_t frames;
        const char* error;
    } cases[] = {
        {good.substr(0, good.size() - 1), 2, "cut short"},
        {good, 1, "an item past the last frame"},
        // The gaps' length and gaps, the tags' length and tags, then the data.
        {std::string("\x01\x00\x01\x3f", 4), 2, "unknown item 63"},
        {std::string("\x01\x00\x01\x40", 4), 2, "unknown key 0"},
        {std::string("\x01\x05\x01\x05", 4), 2, "an item past the last frame"},
        {std::string("\x01\x00\x01\x0a\x03\x00", 6), 2, "a bad pointer position"},
        {std::string("\x02\x00\x00\x01\x05", 5), 2, "more than its items"},
        {std::string("\x09\x00", 2), 2, "cut short"},
    };
    // In the last case, for example, the first byte announces nine bytes of gaps but only one
    // follows, so decoding stops with "cut short".
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(InputPlayback::decode(c.bytes, c.frames, 1.0 / 60.0, recorder.start(), error));
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
    std::string error;
    // The undamaged bytes with the right count still decode, so the refusals above come from the
    // damage and not from the step or the start state.
    EXPECT_TRUE(InputPlayback::decode(good, 2, 1.0 / 60.0, recorder.start(), error)) << error;
}
