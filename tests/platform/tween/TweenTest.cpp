/*
 * Steps an engine by hand and checks where tweens have put a node, or a faded value, after a known
 * number of frames. A test fills in TweenParams, starts a tween through Tween and may keep the
 * returned handle; engine.runFrame() then advances it, and completion callbacks fire inside those
 * frames. Frame counts therefore stand for time: with the usual step of 1/8 s, frames(8) is one
 * second.
 */
#include "platform/tween/Tween.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/core/Log.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Node.h"
#include "platform/tween/TweenSystem.h"

using namespace platform;

namespace {

// A power of two has no rounding error in binary, so eight steps sum to exactly 1 s and a tween
// ends on the frame the tests name.
constexpr double kFrame = 1.0 / 8;  // adds up exactly

struct Panel : Component, Fadeable {
    float a = 1;
    float alpha() const override { return a; }
    void setAlpha(float v) override { a = v; }
};

struct TweenTest : ::testing::Test {
    TweenTest() {
        Log::setConsoleEnabled(false);
        node = engine.createNode("Button");
    }
    ~TweenTest() override { Log::setConsoleEnabled(true); }
    void frames(int n, double dt = kFrame) {
        for (int i = 0; i < n; ++i) engine.runFrame(dt);
    }
    // Linear easing has to be asked for, since the default curve is OutExpo; with it, half the
    // time means half the way.
    static TweenParams linear(float time, LoopType loop = LoopType::None) {
        TweenParams p;
        p.time = time;
        p.ease = Ease::Linear;
        p.loop = loop;
        return p;
    }
    Engine engine;
    Node* node;
};

}  // namespace

TEST(Ease, CurvesAtChosenPoints) {
    // Worked rows: InOutQuad at 0.25 is 2 * 0.25² = 0.125, and OutExpo at 0.5 is 1 - 2^-5 =
    // 0.96875. The last two rows check that t is clamped to 0..1: unclamped, OutQuad at 2 would
    // give 1 - (1 - 2)² = 0, not 1.
    struct Case {
        Ease type;
        float t, value;
    } cases[] = {
        {Ease::Linear, 0.25f, 0.25f},        {Ease::InQuad, 0.5f, 0.25f},        {Ease::OutQuad, 0.5f, 0.75f},
        {Ease::InOutQuad, 0.25f, 0.125f},    {Ease::InOutQuad, 0.75f, 0.875f},   {Ease::InCubic, 0.5f, 0.125f},
        {Ease::OutCubic, 0.5f, 0.875f},      {Ease::InOutCubic, 0.25f, 0.0625f}, {Ease::OutSine, 1.0f / 3, 0.5f},
        {Ease::InSine, 2.0f / 3, 0.5f},      {Ease::OutExpo, 0.5f, 0.96875f},    {Ease::InExpo, 0.5f, 0.03125f},
        {Ease::InOutExpo, 0.25f, 0.015625f}, {Ease::Linear, -1.0f, 0.0f},        {Ease::OutQuad, 2.0f, 1.0f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(ease(c.type, c.t), c.value, 1e-5f) << static_cast<int>(c.type) << " at " << c.t;
    // Every curve is pinned at both ends and symmetric curves pass the middle at 0.5.
    for (int e = 0; e <= static_cast<int>(Ease::InOutExpo); ++e) {
        // The loop counts through the enum's integer values, so it covers a new curve only if
        // InOutExpo stays the last one. Exponential curves need the pinning: 2^-10 at t = 0 is
        // about 0.001, not 0.
        EXPECT_FLOAT_EQ(ease(static_cast<Ease>(e), 0), 0.0f) << e;
        EXPECT_FLOAT_EQ(ease(static_cast<Ease>(e), 1), 1.0f) << e;
    }
    for (Ease e : {Ease::InOutQuad, Ease::InOutCubic, Ease::InOutSine, Ease::InOutExpo})
        EXPECT_NEAR(ease(e, 0.5f), 0.5f, 1e-6f);
    EXPECT_EQ(TweenParams{}.ease, Ease::OutExpo);
}

TEST_F(TweenTest, PingPongRunsForthAndBackAndReportsEachEnd) {
    node->setLocalScale({1, 1, 1});
    int ends = 0;
    TweenParams p = linear(1, LoopType::PingPong);
    p.onComplete = [&] { ++ends; };
    TweenHandle h = Tween::scaleTo(node, {3, 3, 1}, p);
    // With 8 frames per leg, frame 10 is 0.25 s into the way back, so x = 3 - 0.25 * 2 = 2.5, and
    // frame 16 is the start again with a second callback.
    struct Step {
        int frame;
        float x;
        int ends;
    } steps[] = {{4, 2, 0}, {8, 3, 1}, {10, 2.5f, 1}, {16, 1, 2}, {20, 2, 2}, {24, 3, 3}};
    int done = 0;
    for (const Step& s : steps) {
        frames(s.frame - done);
        done = s.frame;
        EXPECT_NEAR(node->localScale().x, s.x, 1e-5f) << "frame " << s.frame;
        EXPECT_FLOAT_EQ(node->localScale().z, 1.0f);
        EXPECT_EQ(ends, s.ends) << "frame " << s.frame;
    }
    EXPECT_TRUE(Tween::isRunning(h));
}

TEST_F(TweenTest, PingPongWayBackRetracesTheEasedCurve) {
    TweenParams p;
    p.time = 1;
    p.ease = Ease::OutQuad;
    p.loop = LoopType::PingPong;
    Tween::moveToLocal(node, Axis::X, 4, p);
    frames(2);  // t = 0.25 forth
    float forth = node->localPosition().x;
    EXPECT_NEAR(forth, 4 * ease(Ease::OutQuad, 0.25f), 1e-5f);
    frames(12);  // t = 0.75 of the way back: the same point of the curve
    // The way back evaluates the curve at 1 - 0.75 = 0.25, giving 4 * 0.4375 = 1.75 again; easing
    // the return as a fresh run would give 4 * (1 - 0.9375) = 0.25.
    EXPECT_NEAR(node->localPosition().x, forth, 1e-5f);
}

TEST_F(TweenTest, LoopRestartsFromTheStartValues) {
    node->setLocalEulerAngles({0, 0, 10});
    int ends = 0;
    TweenParams p = linear(2, LoopType::Loop);
    p.onComplete = [&] { ++ends; };
    // rotateBy() counts in turns and localEulerAngles() in degrees: 0.5 s of 2 s is a quarter
    // turn, -90 degrees.
    Tween::rotateBy(node, {0, 0, -1}, p);  // one turn backwards every 2 s
    frames(4);
    EXPECT_NEAR(node->localEulerAngles().z, 10 - 90, 1e-3f);
    frames(16);  // 2.5 s: a quarter into the second run
    // The second run starts from 10 again instead of adding to the first.
    EXPECT_NEAR(node->localEulerAngles().z, 10 - 90, 1e-3f);
    EXPECT_EQ(ends, 1);
}

TEST_F(TweenTest, DelayHoldsTheStartAndTheCallbackComesOnceAtTheEnd) {
    node->setPosition({5, 1.3f, 0});
    int ends = 0;
    TweenParams p = linear(1);
    p.delay = 0.5f;
    p.onComplete = [&] { ++ends; };
    TweenHandle h = Tween::moveTo(node, Axis::Y, 0.3f, p);
    frames(2);  // 0.25 s: still waiting; something else moves the node meanwhile
    EXPECT_FLOAT_EQ(node->position().y, 1.3f);
    node->setPosition({5, 2.3f, 0});
    frames(4);  // 0.75 s: a quarter of the run, from where the node was when it began
    // The start value is read when the delay ends, not at the call: 2.3 - 0.25 * (2.3 - 0.3) =
    // 1.8. From the earlier 1.3 it would be 1.05.
    EXPECT_NEAR(node->position().y, 2.3f - 0.5f, 1e-5f);
    node->setPosition({7, node->position().y, 0});  // other axes are left to others
    frames(6);                                      // 1.5 s: done
    EXPECT_NEAR(node->position().y, 0.3f, 1e-5f);
    EXPECT_FLOAT_EQ(node->position().x, 7.0f);
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(Tween::isRunning(h));
    frames(8);
    EXPECT_EQ(ends, 1);
}

TEST_F(TweenTest, SpeedSetsTheDurationFromTheDistance) {
    // Seconds are distance over speed: 10 / 5 = 2 for the move, 90 degrees / 45 = 2 for the turn,
    // 0.5 / 0.25 = 2 for the scale.
    struct Case {
        const char* what;
        float speed, seconds;
        std::function<TweenHandle(Node*, TweenParams)> start;
    } cases[] = {
        {"move 10 units at 5/s", 5, 2,
         [](Node* n, TweenParams p) {
             return Tween::moveTo(n, {10, 0, 0}, p);
         }},
        {"rotate 0.25 turn at 45 deg/s", 45, 2,
         [](Node* n, TweenParams p) {
             return Tween::rotateBy(n, {0, 0.25f, 0}, p);
         }},
        {"scale 1 to 1.5 at 0.25/s", 0.25f, 2,
         [](Node* n, TweenParams p) {
             return Tween::scaleBy(n, {1.5f, 1, 1}, p);
         }},
        {"fade 1 to 0.5 at 0.5/s", 0.5f, 1, [](Node* n, TweenParams p) { return Tween::fadeTo(n, 0.5f, p); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Engine e;
        Node* n = e.createNode("N");
        n->addComponent<Panel>();
        TweenParams p;
        p.speed = c.speed;
        p.time = 100;  // ignored when a speed is given
        TweenHandle h = c.start(n, p);
        // For 2 s this is 16 frames. The loop starts at 1 and runs 15 of them, so the checks pin
        // the end to the 16th frame.
        int frames = static_cast<int>(c.seconds / kFrame);
        for (int i = 1; i < frames; ++i) e.runFrame(kFrame);
        EXPECT_TRUE(Tween::isRunning(h));
        e.runFrame(kFrame);
        EXPECT_FALSE(Tween::isRunning(h));
    }
}

TEST_F(TweenTest, TweensEndWithTheirNodeWithoutCallback) {
    Node* child = node->createChild("Label");
    int ends = 0;
    TweenParams p = linear(1);
    p.onComplete = [&] { ++ends; };
    TweenHandle a = Tween::scaleTo(child, {2, 2, 2}, p);
    TweenHandle b = Tween::rotateBy(child, {0, 0, 1}, linear(1, LoopType::Loop));
    TweenHandle keep = Tween::moveTo(engine.createNode("Other"), {1, 0, 0}, linear(1));
    EXPECT_EQ(Tween::count(child), 2);
    frames(2);
    Node::destroy(node);
    // Twelve frames in all: long enough for a 1 s tween to finish, so `ends` staying 0 means the
    // callback was dropped, not just late.
    frames(10);
    EXPECT_FALSE(Tween::isRunning(a));
    EXPECT_FALSE(Tween::isRunning(b));
    EXPECT_EQ(ends, 0);
    EXPECT_EQ(engine.system<TweenSystem>().runningCount(), 0);
    EXPECT_FALSE(Tween::isRunning(keep));  // ran to its end meanwhile
}

TEST_F(TweenTest, StopByHandleOrAllOnANodeAndStaleHandles) {
    TweenHandle a = Tween::scaleTo(node, {2, 2, 2}, linear(1));
    TweenHandle b = Tween::rotateBy(node, {0, 0, 1}, linear(1));
    EXPECT_TRUE(Tween::stop(a));
    EXPECT_FALSE(Tween::stop(a));
    frames(4);
    EXPECT_FLOAT_EQ(node->localScale().x, 1.0f);
    EXPECT_NEAR(node->localEulerAngles().z, 180.0f, 1e-3f);
    // The freed slot serves the next tween; the old handle names nothing.
    TweenHandle c = Tween::moveTo(node, {0, 1, 0}, linear(1));
    // Both handles share a slot yet differ in isRunning(), so a slot number alone does not
    // identify a tween.
    EXPECT_EQ(c.slot, a.slot);
    EXPECT_FALSE(Tween::isRunning(a));
    EXPECT_TRUE(Tween::isRunning(c));
    EXPECT_EQ(Tween::stopAll(node), 2);
    EXPECT_FALSE(Tween::isRunning(b));
    EXPECT_EQ(Tween::count(node), 0);
}

TEST_F(TweenTest, CompletionMayChainATweenOnTheSameNode) {
    // A banner drops, waits, and goes back up.
    node->setPosition({0, 1.3f, 0});
    std::vector<float> ends;
    TweenParams down = linear(1);
    down.onComplete = [&] {
        ends.push_back(node->position().y);
        TweenParams up = linear(1);
        up.delay = 1;
        // Runs long after the outer callback has returned, so it may use `ends` and the fixture
        // but not the local `up`.
        up.onComplete = [&] { ends.push_back(node->position().y); };
        Tween::moveTo(node, Axis::Y, 1.3f, up);
    };
    Tween::moveTo(node, Axis::Y, 0.85f, down);
    frames(8);
    ASSERT_EQ(ends.size(), 1u);
    frames(12);  // the delay, then half the way up
    // Eight of the 12 frames are delay and four are half of the 0.45 rise: 0.85 + 0.225 = 1.075.
    // The chained tween takes its first step on the frame after the callback.
    EXPECT_NEAR(node->position().y, 0.85f + 0.45f / 2, 1e-5f);
    frames(4);
    ASSERT_EQ(ends.size(), 2u);
    EXPECT_NEAR(ends[1], 1.3f, 1e-5f);
    EXPECT_EQ(Tween::count(node), 0);
}

TEST_F(TweenTest, StopFromItsOwnCallbackEndsALoop) {
    int ends = 0;
    // Declared before the callback that captures it by reference, and filled in before the first
    // frame can run that callback.
    TweenHandle h;
    TweenParams p = linear(0.5f, LoopType::Loop);
    p.onComplete = [&] {
        ++ends;
        Tween::stop(h);
    };
    h = Tween::scaleTo(node, {2, 2, 2}, p);
    frames(12);
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(Tween::isRunning(h));
}

TEST_F(TweenTest, TimeScaleAndInactiveNodes) {
    Node* other = engine.createNode("Other");
    TweenParams scaled = linear(1);
    TweenParams unscaled = linear(1);
    unscaled.ignoreTimeScale = true;
    Tween::moveToLocal(node, Axis::X, 8, scaled);
    Tween::moveToLocal(other, Axis::X, 8, unscaled);
    // Zero scale freezes the scaled tween while the other covers 4 * 1/8 s of 1 s, half of its 8
    // units.
    Time::setTimeScale(0);
    frames(4);
    EXPECT_FLOAT_EQ(node->localPosition().x, 0.0f);
    EXPECT_FLOAT_EQ(other->localPosition().x, 4.0f);
    Time::setTimeScale(1);
    other->setActive(false);
    frames(2);
    EXPECT_FLOAT_EQ(node->localPosition().x, 2.0f);
    EXPECT_FLOAT_EQ(other->localPosition().x, 4.0f);  // stands still while hidden
}

TEST_F(TweenTest, FadeDrivesAFadeableAndEndsWithASharedTarget) {
    Panel* panel = node->addComponent<Panel>();
    panel->a = 0.3f;
    Tween::fadeTo(node, 1.0f, linear(0.5f));
    frames(2);
    EXPECT_NEAR(panel->a, 0.65f, 1e-5f);
    frames(2);
    EXPECT_FLOAT_EQ(panel->a, 1.0f);

    auto material = std::make_shared<Panel>();
    // PingPong would go on for ever, so the tween stops here because its target is gone: it does
    // not keep the material alive itself.
    TweenHandle blink =
        Tween::fadeTo(node, std::shared_ptr<Fadeable>(material), 0.5f, linear(0.5f, LoopType::PingPong));
    frames(2);
    EXPECT_NEAR(material->a, 0.75f, 1e-5f);
    material.reset();
    frames(1);
    EXPECT_FALSE(Tween::isRunning(blink));

    float value = 0;
    // Passed as a raw pointer, so it has to outlive its tween; stopAll() below ends the tween
    // halfway, before this local goes out of scope.
    CallbackFadeable label([&] { return value; }, [&](float v) { value = v; });
    Tween::fadeTo(node, &label, 1.0f, linear(1));
    frames(4);
    EXPECT_FLOAT_EQ(value, 0.5f);
    Tween::stopAll(node);
}

TEST_F(TweenTest, PunchScaleSwingsOutAndSettlesBack) {
    node->setLocalScale({2, 2, 2});
    Tween::punchScale(node, {0.17f, 0.25f, 0}, TweenParams{});
    float peak = 2;
    // Finer steps than kFrame follow the swing closely enough to catch its peak; together they
    // make 1 s, enough for the default duration to end.
    for (int i = 0; i < 48; ++i) {
        engine.runFrame(1.0 / 48);
        peak = std::max(peak, node->localScale().y);
    }
    EXPECT_GT(peak, 2.2f);
    EXPECT_FLOAT_EQ(node->localScale().x, 2.0f);
    EXPECT_FLOAT_EQ(node->localScale().y, 2.0f);
    EXPECT_EQ(Tween::count(node), 0);
}

TEST_F(TweenTest, MissingNodeOrTargetStartsNothing) {
    CaptureLogSink log;
    EXPECT_FALSE(Tween::rotateBy(nullptr, {0, 0, 1}).valid());
    EXPECT_FALSE(Tween::fadeTo(node, 0.5f).valid());  // nothing to fade on the node
    EXPECT_FALSE(Tween::fadeTo(node, static_cast<Fadeable*>(nullptr), 0.5f).valid());
    EXPECT_EQ(log.count(LogLevel::Warning), 3u);
    EXPECT_FALSE(Tween::stop(TweenHandle{}));
}
