/*
 * Drives a ClipPlayer through a real Engine and checks which clip is playing, its time and weight,
 * and the pose that ends up on the node. Two helpers build the clips in memory: one ramps x over
 * its length, so x reveals playback time, and the other holds a constant pose, so x reveals blend
 * weight. Most tests share a fixture with one engine, node and player. They add clips, make a
 * play, fade or queue request, run a counted number of frames and only then read the result, so
 * the frame counts are part of each expectation.
 */
#include "platform/anim/ClipPlayer.h"

#include <gtest/gtest.h>

#include "platform/anim/AnimationSystem.h"
#include "platform/core/Log.h"
#include "platform/scene/Engine.h"

using namespace platform;

namespace {

// Frames of 1/64 s add up exactly, so "the frame where time reaches length" is unambiguous.
constexpr double kFrame = 1.0 / 64;

// A clip that moves the node at `path` along x from `from` to `to` over `length` seconds.
std::shared_ptr<AnimationClip> slideX(std::string name, float length, WrapMode wrap, float from = 0, float to = 1,
                                      std::string path = "") {
    auto c = std::make_shared<AnimationClip>();
    c->name = std::move(name);
    c->length = length;
    c->wrapMode = wrap;
    // A track is a node path, its key times and one value per key. Between the two keys x is from
    // + (to - from) * time / length, so 0 to 8 over 0.25 s reads 0.5 after one frame of 1/64 s.
    c->translations.push_back({std::move(path), {0, length}, {{from, 0, 0}, {to, 0, 0}}});
    return c;
}

// A clip that holds the node at x = value, yaw = degrees.
std::shared_ptr<AnimationClip> holdAt(std::string name, float x, float yawDegrees, float length = 10) {
    auto c = std::make_shared<AnimationClip>();
    c->name = std::move(name);
    c->length = length;
    c->wrapMode = WrapMode::Loop;
    // A single key at time 0 gives the same value at any playback time, so a change in x or yaw
    // during a fade can only come from the weights.
    c->translations.push_back({"", {0}, {{x, 0, 0}}});
    c->rotations.push_back({"", {0}, {Quaternion::euler({0, yawDegrees, 0})}});
    return c;
}

struct ClipPlayerTest : ::testing::Test {
    ClipPlayerTest() {
        // The switch belongs to Log rather than to the fixture, so the destructor has to turn it
        // back on for tests that run later.
        Log::setConsoleEnabled(false);
        mesh = engine.createNode("Prisoner");
        player = mesh->addComponent<ClipPlayer>();
    }
    ~ClipPlayerTest() override { Log::setConsoleEnabled(true); }
    // Advances by the fixed kFrame, not by wall-clock time: frames(16) is exactly 0.25 s.
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine.runFrame(kFrame);
    }
    Engine engine;
    // Plain pointers to a node and component made through the engine. Neither may be used once the
    // node has been destroyed.
    Node* mesh;
    ClipPlayer* player;
};

}  // namespace

// The end frame is the first at which frames * frameTime * speed reaches the length: 32 * 1/64 * 2
// = 1.0 for the second case. With 0.125 s frames a 0.3 s clip is at 0.25 after two frames and past
// its end after the third.
TEST_F(ClipPlayerTest, OnceClipStopsInTheFrameItsTimeReachesItsLength) {
    struct Case {
        float length, speed;
        double frameTime;
        int endFrame;  // the frame in which is-playing turns false
    } cases[] = {
        {1.0f, 1.0f, kFrame, 64},  {1.0f, 2.0f, kFrame, 32},    // speed scales the duration
        {1.0f, 0.5f, kFrame, 128}, {0.5f, 1.0f, 1.0 / 60, 30},  // 30 frames of 1/60 s reach 0.5 s despite rounding
        {0.3f, 1.0f, 0.125, 3},                                 // passes its length mid-frame: ends in that frame
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "length " << c.length << " speed " << c.speed);
        // Each case has its own engine and player, so no playing clip, speed or queued request
        // carries over from the previous one.
        Engine e;
        Node* n = e.createNode("N");
        auto* p = n->addComponent<ClipPlayer>();
        p->addClip(slideX("slide", c.length, WrapMode::Once, 0, 4));
        p->addClip(holdAt("run", -1, 0));
        (*p)["slide"].speed = c.speed;
        ASSERT_TRUE(p->play("slide"));
        ASSERT_TRUE(p->playQueued("run"));
        // Stops one frame short of the expected end, so the checks before and after the next
        // runFrame pin the change to that single frame.
        for (int f = 1; f < c.endFrame; ++f) e.runFrame(c.frameTime);
        EXPECT_TRUE(p->isPlaying("slide"));
        EXPECT_FALSE(p->isPlaying("run"));
        EXPECT_GT(n->localPosition().x, 0.0f);
        e.runFrame(c.frameTime);
        EXPECT_FALSE(p->isPlaying("slide"));
        EXPECT_TRUE(p->isPlaying("run"));  // the queued clip starts in the same frame
        // The slide only covers 0 to 4, so -1 proves that the queued clip also wrote its pose in
        // the frame it started.
        EXPECT_FLOAT_EQ(n->localPosition().x, -1.0f);
        EXPECT_EQ(p->queuedCount(), 0u);
    }
}

TEST_F(ClipPlayerTest, OnceClipLeavesItsEndPoseAndStartsOverWhenPlayedAgain) {
    player->addClip(slideX("jump", 0.25f, WrapMode::Once, 0, 8));
    player->play("jump");
    frames(16);
    EXPECT_FALSE(player->isPlaying());
    EXPECT_FLOAT_EQ(mesh->localPosition().x, 8.0f);
    frames(2);
    EXPECT_FLOAT_EQ(mesh->localPosition().x, 8.0f);  // nothing writes while nothing plays
    player->play("jump");
    frames(1);
    // One frame into the replay the ramp gives 8 * (1/64) / 0.25 = 0.5, so time began again at 0
    // and not at the old end.
    EXPECT_FLOAT_EQ(mesh->localPosition().x, 0.5f);
}

TEST_F(ClipPlayerTest, LoopClipWrapsAndKeepsPlaying) {
    player->addClip(slideX("run", 1.0f, WrapMode::Loop, 0, 1));
    player->play("run");
    // Frame counts add up from step to step: 56 frames give 0.875 s, 64 reach the length exactly
    // and wrap to 0, 80 give 0.25, and 128 more are two whole cycles back to 0.25. The ramp runs 0
    // to 1 in one second, so x equals time and one number checks both.
    struct Step {
        int frames;
        float x;
    } steps[] = {{56, 0.875f}, {8, 0.0f}, {16, 0.25f}, {128, 0.25f}};
    for (const Step& s : steps) {
        frames(s.frames);
        EXPECT_TRUE(player->isPlaying("run"));
        EXPECT_NEAR(mesh->localPosition().x, s.x, 1e-5f);
        EXPECT_NEAR(player->state("run")->time(), s.x, 1e-5f);
    }
}

TEST_F(ClipPlayerTest, QueuedClipWaitsForTheLoopToCompleteItsCycle) {
    player->addClip(slideX("run", 0.5f, WrapMode::Loop));
    player->addClip(holdAt("idle", 7, 0));
    player->play("run");
    frames(8);  // a quarter into the cycle
    player->playQueued("idle");
    // That makes 31 frames, one short of the 32 that fill the 0.5 s cycle.
    frames(23);
    EXPECT_TRUE(player->isPlaying("run"));
    EXPECT_FALSE(player->isPlaying("idle"));
    frames(1);  // run wraps at 0.5 s
    EXPECT_FALSE(player->isPlaying("run"));
    EXPECT_TRUE(player->isPlaying("idle"));
}

TEST_F(ClipPlayerTest, QueuedRequestStartsAtOnceWhenNothingPlays) {
    player->addClip(holdAt("run", 3, 0));
    // There is no clip to fade from, so even with a 0.5 s fade the first frame shows the full 3
    // and not a fraction of it.
    EXPECT_TRUE(player->crossFadeQueued("run", 0.5f));
    EXPECT_TRUE(player->isPlaying("run"));
    frames(1);
    EXPECT_FLOAT_EQ(mesh->localPosition().x, 3.0f);  // a lone clip takes the whole (normalised) weight
}

TEST_F(ClipPlayerTest, CrossFadeBlendsByWeightAndStopsTheOldClip) {
    player->addClip(holdAt("a", 0, 0));
    player->addClip(holdAt("b", 10, 90));
    player->play("a");
    frames(1);
    // The fade lasts 64 frames, so b's weight is frames / 64. After 16 frames it is 0.25, giving x
    // = 0.25 * 10 = 2.5 and yaw = 0.25 * 90 = 22.5. Once it reaches 1 the old clip is stopped.
    player->crossFade("b", 1.0f);
    struct Case {
        int frames;  // since the fade began
        float x, yaw;
        bool aPlaying;
    } cases[] = {{16, 2.5f, 22.5f, true}, {32, 5.0f, 45.0f, true}, {64, 10.0f, 90.0f, false}};
    int done = 0;
    for (const Case& c : cases) {
        frames(c.frames - done);
        done = c.frames;
        SCOPED_TRACE(c.frames);
        EXPECT_NEAR(player->state("b")->weight(), c.frames / 64.0f, 1e-5f);
        EXPECT_NEAR(mesh->localPosition().x, c.x, 1e-4f);
        Quaternion expected = Quaternion::euler({0, c.yaw, 0});
        // A quaternion and its negation are the same rotation, so the dot product may be 1 or -1
        // and its absolute value is compared.
        EXPECT_NEAR(std::abs(Quaternion::dot(mesh->localRotation(), expected)), 1.0f, 1e-5f);
        EXPECT_EQ(player->isPlaying("a"), c.aPlaying);
        EXPECT_TRUE(player->isPlaying("b"));
    }
}

TEST_F(ClipPlayerTest, TrackAClipLacksBlendsWithTheRestPose) {
    // Set before any clip plays, so that 3 is the rest position the blend falls back on.
    mesh->setLocalPosition({3, 0, 0});
    player->addClip(holdAt("a", 10, 0));
    auto scaleOnly = std::make_shared<AnimationClip>();
    scaleOnly->name = "b";
    scaleOnly->length = 1;
    scaleOnly->wrapMode = WrapMode::Loop;
    scaleOnly->scales.push_back({"", {0}, {{2, 2, 2}}});
    player->addClip(scaleOnly);
    player->play("a");
    frames(1);
    EXPECT_FLOAT_EQ(mesh->localPosition().x, 10.0f);
    player->crossFade("b", 0.5f);
    frames(16);                                         // halfway
    // b has no translation track, so its half of the weight goes to the rest pose: 0.5 * 10 + 0.5
    // * 3 = 6.5. Scale works the other way round, with a lacking the track: 0.5 * 1 + 0.5 * 2 =
    // 1.5.
    EXPECT_NEAR(mesh->localPosition().x, 6.5f, 1e-4f);  // 10 and the rest pose 3, half each
    EXPECT_NEAR(mesh->localScale().x, 1.5f, 1e-4f);     // 2 and the rest scale 1
    frames(16);
    EXPECT_NEAR(mesh->localPosition().x, 3.0f, 1e-4f);
}

TEST_F(ClipPlayerTest, DisabledPlayerIsFrozen) {
    player->addClip(slideX("run", 1.0f, WrapMode::Loop));
    player->play("run");
    frames(16);
    player->setEnabled(false);
    // A value the clip cannot produce, so any pose written while the player is disabled would
    // show.
    mesh->setLocalPosition({99, 0, 0});
    frames(32);
    EXPECT_FLOAT_EQ(player->state("run")->time(), 0.25f);
    EXPECT_FLOAT_EQ(mesh->localPosition().x, 99.0f);
    EXPECT_TRUE(player->isPlaying("run"));
    player->setEnabled(true);
    frames(16);
    // Time resumes from 0.25 and reaches 0.5; the 32 frames spent disabled are not caught up.
    EXPECT_FLOAT_EQ(mesh->localPosition().x, 0.5f);
    // An inactive node freezes its player the same way.
    mesh->setActive(false);
    frames(16);
    EXPECT_FLOAT_EQ(player->state("run")->time(), 0.5f);
}

TEST_F(ClipPlayerTest, WithPosingOffClipsRunAsEverAndOnlySampleWrites) {
    player->addClip(slideX("jump", 0.25f, WrapMode::Once, 0, 8));
    player->addClip(holdAt("run", -1, 0));
    engine.system<AnimationSystem>().setPosing(false);
    player->play("jump");
    player->playQueued("run");
    frames(15);
    EXPECT_TRUE(player->isPlaying("jump"));
    EXPECT_FLOAT_EQ(player->state("jump")->time(), 15 / 64.0f);
    frames(1);
    EXPECT_FALSE(player->isPlaying("jump"));  // ends, and the queued clip starts, as with posing
    EXPECT_TRUE(player->isPlaying("run"));
    EXPECT_FLOAT_EQ(mesh->localPosition().x, 0.0f);  // but no frame wrote a pose
    player->sample();
    EXPECT_FLOAT_EQ(mesh->localPosition().x, -1.0f);
    engine.system<AnimationSystem>().setPosing(true);
    // Moves the node away by hand so that the next frame's -1 must come from posing being on
    // again, not from the earlier sample().
    mesh->setLocalPosition({5, 0, 0});
    frames(1);
    EXPECT_FLOAT_EQ(mesh->localPosition().x, -1.0f);
}

TEST_F(ClipPlayerTest, StopRewindAndPlayKeepOrResetTime) {
    player->addClip(slideX("run", 1.0f, WrapMode::Loop));
    player->addClip(slideX("jump", 1.0f, WrapMode::Once));
    player->play("run");
    frames(16);
    player->play("run");  // already playing: goes on
    frames(16);
    EXPECT_FLOAT_EQ(player->state("run")->time(), 0.5f);
    player->rewind("run");
    EXPECT_FLOAT_EQ(player->state("run")->time(), 0.0f);
    EXPECT_TRUE(player->isPlaying("run"));
    // Gives run a time other than 0, so the zero read after jump starts shows that being stopped
    // by another play also rewinds a clip.
    frames(16);
    player->play("jump");  // stops the others
    EXPECT_FALSE(player->isPlaying("run"));
    EXPECT_FLOAT_EQ(player->state("run")->time(), 0.0f);
    frames(8);
    player->stop("jump");
    EXPECT_FALSE(player->isPlaying());
    EXPECT_FLOAT_EQ(player->state("jump")->time(), 0.0f);
    player->play("run");
    player->playQueued("jump");
    // Without a name, stop() ends what is playing and empties the queue too, so jump does not
    // start afterwards.
    player->stop();
    EXPECT_FALSE(player->isPlaying());
    EXPECT_EQ(player->queuedCount(), 0u);
}

TEST_F(ClipPlayerTest, MissingClipIsIgnoredAndReportedOnce) {
    CaptureLogSink log;
    player->addClip(holdAt("run", 1, 0));
    EXPECT_FALSE(player->play("glide"));
    EXPECT_FALSE(player->crossFade("glide", 0.1f));
    (*player)["glide"].speed = 3;  // goes nowhere
    // Three requests named the same missing clip, yet only one warning is logged.
    EXPECT_EQ(log.count(LogLevel::Warning), 1u);
    EXPECT_TRUE(log.contains("no clip named \"glide\""));
    // Indexing with an unknown name still yields something assignable, while state() returns null,
    // so state() is the way to tell whether a clip exists.
    EXPECT_EQ(player->state("glide"), nullptr);
    EXPECT_FALSE(player->isPlaying());
}

TEST_F(ClipPlayerTest, InvalidClipIsRefused) {
    CaptureLogSink log;
    auto bad = slideX("bad", 1, WrapMode::Once);
    // Key times that go backwards make a clip invalid, as does a track with two times but one
    // value below. A refused clip gives null, logs one error and is not added.
    bad->translations[0].times = {0.5f, 0.2f};
    EXPECT_EQ(player->addClip(bad), nullptr);
    auto uneven = slideX("uneven", 1, WrapMode::Once);
    uneven->translations[0].values.pop_back();
    EXPECT_EQ(player->addClip(uneven), nullptr);
    EXPECT_EQ(player->clipCount(), 0u);
    EXPECT_EQ(log.count(LogLevel::Error), 2u);
}

TEST_F(ClipPlayerTest, TracksFollowPathsAndSurviveANodeThatGoes) {
    CaptureLogSink log;
    Node* hips = mesh->createChild("Hips");
    Node* arm = hips->createChild("Arm");
    arm->setLocalScale({5, 5, 5});
    // Paths are relative to the player's node, with nested names joined by a slash; an empty path
    // is that node itself.
    auto clip = slideX("wave", 1.0f, WrapMode::Loop, 0, 1, "Hips/Arm");
    clip->translations.push_back({"Hips", {0}, {{0, 2, 0}}});
    player->addClip(clip);
    player->play("wave");
    frames(32);
    EXPECT_FLOAT_EQ(arm->localPosition().x, 0.5f);
    EXPECT_FLOAT_EQ(hips->localPosition().y, 2.0f);
    EXPECT_EQ(player->boundChannelCount(), 2u);
    EXPECT_FLOAT_EQ(arm->localScale().x, 5.0f);  // untouched: no clip animates it

    Node::destroy(arm);
    frames(2);
    // Only the track whose node has gone loses its binding. The clip plays on and still drives
    // Hips.
    EXPECT_EQ(player->boundChannelCount(), 1u);
    EXPECT_TRUE(log.contains("no node \"Hips/Arm\""));
    EXPECT_FLOAT_EQ(hips->localPosition().y, 2.0f);
    EXPECT_TRUE(player->isPlaying("wave"));

    // A node built again under the same path is picked up on request.
    Node* again = hips->createChild("Arm");
    player->rebind();
    frames(16);
    EXPECT_EQ(player->boundChannelCount(), 2u);
    EXPECT_NEAR(again->localPosition().x, player->state("wave")->time(), 1e-5f);
}

TEST_F(ClipPlayerTest, KeysInterpolateLinearlyAndSpherically) {
    auto c = std::make_shared<AnimationClip>();
    c->name = "turn";
    c->wrapMode = WrapMode::ClampForever;
    c->translations.push_back({"", {0, 1, 2}, {{0, 0, 0}, {4, 0, 0}, {4, 8, 0}}});
    // Spherical interpolation turns at a constant rate, so 0.5 s of 2 s is 30 of the 120 degrees.
    // A normalised linear blend would give about 27.8 there, which the tolerance rejects.
    c->rotations.push_back({"", {0, 2}, {Quaternion::identity(), Quaternion::euler({0, 120, 0})}});
    // Step holds the earlier key until the next one's time is reached, so scale stays 1 at 1.5 s
    // and becomes 3 only at 2 s.
    c->scales.push_back({"", {0, 2}, {{1, 1, 1}, {3, 3, 3}}, Interpolation::Step});
    c->length = c->computeLength();
    EXPECT_FLOAT_EQ(c->length, 2.0f);
    player->addClip(c);
    player->play("turn");
    struct Case {
        int frames;
        Vector3 pos;
        float yaw, scale;
    } cases[] = {{32, {2, 0, 0}, 30, 1},
                 {64, {4, 0, 0}, 60, 1},
                 {96, {4, 4, 0}, 90, 1},
                 {128, {4, 8, 0}, 120, 3},
                 {160, {4, 8, 0}, 120, 3}};
    int done = 0;
    for (const Case& k : cases) {
        frames(k.frames - done);
        done = k.frames;
        SCOPED_TRACE(k.frames);
        EXPECT_NEAR(mesh->localPosition().x, k.pos.x, 1e-4f);
        EXPECT_NEAR(mesh->localPosition().y, k.pos.y, 1e-4f);
        EXPECT_NEAR(std::abs(Quaternion::dot(mesh->localRotation(), Quaternion::euler({0, k.yaw, 0}))), 1.0f, 1e-5f);
        EXPECT_FLOAT_EQ(mesh->localScale().x, k.scale);
        EXPECT_TRUE(player->isPlaying());  // clamp-forever holds its end and goes on playing
    }
}

TEST_F(ClipPlayerTest, PlayersLeaveTheSystemWithTheirNode) {
    auto& system = engine.system<AnimationSystem>();
    EXPECT_EQ(system.playerCount(), 1u);
    player->addClip(holdAt("run", 1, 0));
    player->play("run");
    Node::destroy(mesh);
    // The count is read after frames have run, not straight after destroy. The fixture's mesh and
    // player pointers must not be used from here on.
    frames(2);
    EXPECT_EQ(system.playerCount(), 0u);
}

TEST_F(ClipPlayerTest, QueuedCrossFadeStartsAtTheEndAndFadesIn) {
    player->addClip(slideX("slide", 0.25f, WrapMode::Once, 0, 4));
    player->addClip(holdAt("run", -1, 0));
    player->addClip(holdAt("glide", 5, 0));
    player->play("slide");
    player->crossFadeQueued("run", 0.5f);
    player->playQueued("glide");  // waits behind the first request
    frames(16);
    EXPECT_FALSE(player->isPlaying("slide"));
    EXPECT_TRUE(player->isPlaying("run"));
    // The fade starts from weight 0 in the frame the slide ends, so run adds nothing to the pose
    // yet.
    EXPECT_FLOAT_EQ(player->state("run")->weight(), 0.0f);
    EXPECT_FLOAT_EQ(mesh->localPosition().x, 4.0f);  // the slide's end pose still shows
    EXPECT_EQ(player->queuedCount(), 1u);
    frames(16);
    EXPECT_FLOAT_EQ(player->state("run")->weight(), 0.5f);
    // At half weight x is already -1 and not a mix with 4: the slide has ended, so run is the only
    // clip and its weight is normalised to the whole.
    EXPECT_FLOAT_EQ(mesh->localPosition().x, -1.0f);
    EXPECT_FALSE(player->isPlaying("glide"));  // run loops on and never completes a once end
    // run began at frame 16 sampled at 0, so its 10-s cycle wraps in frame 16 + 640.
    frames(623);
    // 639 frames in total, so run is at 623/64 s plus its first 16 frames, 9.98 s, one frame short
    // of wrapping.
    EXPECT_FALSE(player->isPlaying("glide"));
    frames(1);
    EXPECT_TRUE(player->isPlaying("glide"));
    EXPECT_FALSE(player->isPlaying("run"));
}
