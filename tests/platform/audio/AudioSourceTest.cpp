/*
 * Checks the playback clock of AudioSource: how many engine frames a sound lasts and what time()
 * reads on the way. No test installs a device or looks at samples; they run frames of a fixed
 * length and compare positions. The clock moves by frame time × pitch whatever the clip's rate,
 * runs on while the source is muted and stands still while the listener is paused. Several changes
 * are checked only after a further frame has run.
 */
#include <gtest/gtest.h>

#include <memory>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/scene/Engine.h"

using namespace platform;

namespace {

constexpr double kFrame = 1.0 / 60;

// The length is in seconds, so another rate changes the number of samples but not how long the
// tone lasts.
std::shared_ptr<AudioClip> tone(float seconds, int rate = 48000) {
    return AudioClip::sine("tone", 440.0f, seconds, rate, 0.5f);
}

// Frames run until the source stops (capped).
int framesUntilStopped(Engine& engine, AudioSource& s, int cap = 1000) {
    // The frame in which the source stops is counted, and a source that is not playing gives 0.
    // Without the cap, one that never stops would hang the test.
    int frames = 0;
    while (s.isPlaying() && frames < cap) {
        engine.runFrame(kFrame);
        ++frames;
    }
    return frames;
}

}  // namespace

TEST(AudioSource, OneShotLastsLengthOverPitchInEngineFrames) {
    struct Case {
        float seconds;
        int clipRate;
        float pitch;
        int expectedFrames;  // ceil(seconds / pitch × 60)
    } cases[] = {
        {1.0f, 48000, 1.0f, 60}, {1.0f, 48000, 2.0f, 30}, {1.0f, 48000, 0.5f, 120},
        {0.5f, 22050, 1.0f, 30}, {1.0f, 24000, 1.5f, 40}, {0.1f, 44100, 3.0f, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.seconds << " s at " << c.clipRate << " Hz, pitch " << c.pitch);
        Engine engine;
        auto* s = engine.createNode("Sound")->addComponent<AudioSource>(tone(c.seconds, c.clipRate));
        s->setPitch(c.pitch);
        s->play();
        EXPECT_EQ(framesUntilStopped(engine, *s), c.expectedFrames);
        // A sound that has run out is rewound, not left standing at its end.
        EXPECT_FLOAT_EQ(s->time(), 0.0f);
    }
}

TEST(AudioSource, PitchIsKeptInItsRange) {
    Engine engine;
    auto* s = engine.createNode("Sound")->addComponent<AudioSource>();
    const float in[] = {-1.0f, 0.0f, 1.25f, 7.0f};
    // Values below 0 become 0, which is itself allowed, and 7 comes back as the maximum.
    const float out[] = {0.0f, 0.0f, 1.25f, AudioSource::kMaxPitch};
    for (int i = 0; i < 4; ++i) {
        s->setPitch(in[i]);
        EXPECT_FLOAT_EQ(s->pitch(), out[i]);
    }
}

TEST(AudioSource, MutedSourceKeepsPlayingAndKeepsItsPosition) {
    Engine engine;
    auto* s = engine.createNode("Music")->addComponent<AudioSource>(tone(10.0f));
    s->play();
    for (int i = 0; i < 30; ++i) engine.runFrame(kFrame);
    s->setMute(true);
    for (int i = 0; i < 60; ++i) engine.runFrame(kFrame);
    EXPECT_TRUE(s->isPlaying());
    // 30 audible and 60 muted frames make 0.5 + 1.0 s.
    EXPECT_NEAR(s->time(), 1.5f, 1e-3f);
    s->setMute(false);
    engine.runFrame(kFrame);
    // Unmuting neither restarts the sound nor skips: the clock moves on by one frame.
    EXPECT_NEAR(s->time(), 1.5f + 1.0f / 60, 1e-3f);
}

TEST(AudioSource, MutedOneShotStillEndsOnTime) {
    Engine engine;
    auto* s = engine.createNode("Sound")->addComponent<AudioSource>(tone(0.5f));
    s->setMute(true);
    s->play();
    // 0.5 s is 30 frames, the same as for a source that can be heard.
    EXPECT_EQ(framesUntilStopped(engine, *s), 30);
}

TEST(AudioSource, LoopWrapsAndNeverStops) {
    Engine engine;
    auto* s = engine.createNode("Footsteps")->addComponent<AudioSource>(tone(0.4f));
    s->setLoop(true);
    s->setPitch(2.0f);
    s->play();
    for (int i = 0; i < 75; ++i) engine.runFrame(kFrame);  // 1.25 s × 2 = 2.5 s of clip = 6.25 loops
    EXPECT_TRUE(s->isPlaying());
    // A quarter of the 0.4 s clip is left over after six full loops, which is 0.1 s.
    EXPECT_NEAR(s->time(), 0.1f, 1e-3f);
    s->setLoop(false);
    // Turning the loop off lets the current pass finish: 0.3 s at pitch 2 takes 0.15 s, or 9
    // frames.
    EXPECT_EQ(framesUntilStopped(engine, *s), 9);  // the remaining 0.3 s at pitch 2
}

TEST(AudioSource, PlayRestartsAndStopRewinds) {
    Engine engine;
    auto* s = engine.createNode("Pickup")->addComponent<AudioSource>(tone(1.0f));
    s->play();
    for (int i = 0; i < 30; ++i) engine.runFrame(kFrame);
    // Playing again in mid-sound sets the clock back at once, before another frame runs, and the
    // full 60 frames follow.
    s->play();
    EXPECT_FLOAT_EQ(s->time(), 0.0f);
    EXPECT_EQ(framesUntilStopped(engine, *s), 60);
    s->play();
    // Moves the clock off zero, so that the rewind by stop() can be seen.
    engine.runFrame(kFrame);
    s->stop();
    EXPECT_FALSE(s->isPlaying());
    EXPECT_FLOAT_EQ(s->time(), 0.0f);
}

TEST(AudioSource, WithoutClipPlayDoesNothing) {
    Engine engine;
    auto* s = engine.createNode("Empty")->addComponent<AudioSource>();
    s->play();
    EXPECT_FALSE(s->isPlaying());
    // The frame shows that the play() without a clip was not kept for later.
    engine.runFrame(kFrame);
    EXPECT_FALSE(s->isPlaying());
}

TEST(AudioSource, PlayOnAwakeIsOffByDefaultAndStartsOnceActive) {
    Engine engine;
    auto* plain = engine.createNode("Plain")->addComponent<AudioSource>(tone(5.0f));
    Node* node = engine.createNode("Awake");
    // Switched off before the source is added, so the source has not been active by the time the
    // flag is set.
    node->setActive(false);
    auto* awake = node->addComponent<AudioSource>(tone(5.0f));
    awake->setPlayOnAwake(true);
    auto* stopped = engine.createNode("Stopped")->addComponent<AudioSource>(tone(5.0f));
    stopped->setPlayOnAwake(true);
    stopped->stop();  // the script's own decision wins

    // The flag takes effect when a frame runs, not in addComponent, which is why it can still be
    // set or overruled by stop() after the source is added.
    engine.runFrame(kFrame);
    EXPECT_FALSE(plain->isPlaying());
    EXPECT_FALSE(awake->isPlaying());
    EXPECT_FALSE(stopped->isPlaying());

    // The start was held back, not lost: it comes with the first frame in which the node is
    // active.
    node->setActive(true);
    engine.runFrame(kFrame);
    EXPECT_TRUE(awake->isPlaying());
}

TEST(AudioSource, DeactivatedNodeStopsItsSource) {
    Engine engine;
    Node* node = engine.createNode("Enemy");
    auto* s = node->addComponent<AudioSource>(tone(5.0f));
    s->play();
    engine.runFrame(kFrame);
    node->setActive(false);
    engine.runFrame(kFrame);
    EXPECT_FALSE(s->isPlaying());
}

TEST(AudioSource, ListenerPauseHoldsEverySourceInPlace) {
    Engine engine;
    auto* s = engine.createNode("Music")->addComponent<AudioSource>(tone(2.0f));
    s->play();
    for (int i = 0; i < 30; ++i) engine.runFrame(kFrame);
    AudioListener::setPause(true);
    // 300 frames are 5 s, more than the whole 2 s clip, so a clock that kept running would have
    // ended the sound.
    for (int i = 0; i < 300; ++i) engine.runFrame(kFrame);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_NEAR(s->time(), 0.5f, 1e-3f);
    // The pause is static and not tied to this source, so it has to be lifted before the rest can
    // play.
    AudioListener::setPause(false);
    // 1.5 s of the clip remain, which is 90 frames.
    EXPECT_EQ(framesUntilStopped(engine, *s), 90);
}

TEST(AudioSource, DestroyedSourceLeavesTheMixer) {
    Engine engine;
    Node* node = engine.createNode("Temp");
    node->addComponent<AudioSource>(tone(1.0f))->play();
    auto& mixer = engine.system<AudioMixer>();
    // The mixer counts the source right away, without a frame in between.
    EXPECT_EQ(mixer.sourceCount(), 1u);
    Node::destroy(node);
    // The source is gone from the mixer once this frame has run; neither it nor the node may be
    // used from here on.
    engine.runFrame(kFrame);
    EXPECT_EQ(mixer.sourceCount(), 0u);
    // One more frame, to show that the mixer can go on without the destroyed source.
    engine.runFrame(kFrame);
}
