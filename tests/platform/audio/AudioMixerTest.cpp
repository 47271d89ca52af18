/*
 * Runs an engine at 60 frames a second into a device that records its output, then measures the
 * recorded stereo samples: level, pitch, channels, muting and length. Capture ties the engine to
 * the vector the device fills, so a test adds sources, runs frames and reads the result. Mixed
 * sound comes out some frames late, so tests that look at a set moment add latency() first. The
 * last two tests need no recording: one covers the fallback for a device that will not open, the
 * other the AudioQueue alone.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioLimiter.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioQueue.h"
#include "platform/audio/AudioRenderer.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioTestUtil.h"
#include "platform/scene/Engine.h"

using namespace platform;

namespace {

// One frame is 800 output frames at 48000 Hz and 735 at 44100 Hz, both whole numbers.
constexpr double kFrame = 1.0 / 60;

struct Capture {
    Engine engine;
    std::vector<float> out;
    Capture(int rate = 48000) {
        // The device writes through this pointer, so `out` may be cleared between frames but must
        // not move.
        engine.system<AudioMixer>().setDevice(std::make_unique<audiotest::CaptureDevice>(rate, &out));
    }
    // Output frames before what is mixed comes out.
    size_t latency() { return engine.system<AudioMixer>().renderer().latencyFrames(); }
    AudioSource* source(std::shared_ptr<AudioClip> clip) {
        return engine.createNode("Source")->addComponent<AudioSource>(std::move(clip));
    }
    void run(int frames) {
        for (int i = 0; i < frames; ++i) engine.runFrame(kFrame);
    }
    float peak(int channel) const {
        float p = 0;
        // Samples are interleaved, left at even and right at odd indices, hence the step of 2.
        for (size_t i = static_cast<size_t>(channel); i < out.size(); i += 2) p = std::max(p, std::fabs(out[i]));
        return p;
    }
    // Counts sign changes in the left channel, two per period, so 440 Hz gives 880 a second. Zero
    // counts as positive, so a sample that lands exactly on it is not counted twice.
    int zeroCrossings(size_t fromFrame, size_t frames) const {
        int n = 0;
        for (size_t i = fromFrame + 1; i < fromFrame + frames && 2 * i < out.size(); ++i)
            if ((out[2 * i - 2] < 0) != (out[2 * i] < 0)) ++n;
        return n;
    }
};

}  // namespace

TEST(AudioMixer, OutputLevelFollowsVolumesAndTheLimiterHoldsTheCeiling) {
    struct Case {
        const char* what;
        float amplitude;
        float volume;
        float master;
        int sources;
        // Amplitude × volume × master × sources, up to the ceiling: 0.8 × 0.5 × 0.5 = 0.2, while 3
        // × 0.9 = 2.7 gets limited. The sources start together on the same sine, so their crests
        // add up in full.
        float peak;
    } cases[] = {
        {"volume 0.5", 1.0f, 0.5f, 1.0f, 1, 0.5f},
        {"master 0.5", 1.0f, 1.0f, 0.5f, 1, 0.5f},
        {"both", 0.8f, 0.5f, 0.5f, 1, 0.2f},
        {"two sources add", 0.3f, 1.0f, 1.0f, 2, 0.6f},
        {"limited", 0.9f, 1.0f, 1.0f, 3, AudioLimiter::kCeiling},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Capture cap;
        // The master volume is static, so each case sets its own instead of keeping the last
        // one's.
        AudioListener::setVolume(c.master);
        for (int i = 0; i < c.sources; ++i) {
            auto* s = cap.source(AudioClip::sine("sine", 100.0f, 1.0f, 48000, c.amplitude));
            s->setVolume(c.volume);
            s->play();
        }
        cap.run(30);
        ASSERT_EQ(cap.out.size(), 30u * 800 * 2);
        EXPECT_NEAR(cap.peak(0), c.peak, 2e-3f);
        EXPECT_NEAR(cap.peak(1), c.peak, 2e-3f);
    }
}

TEST(AudioMixer, PitchAndClipRateResampleToTheDeviceRate) {
    struct Case {
        int clipRate;
        int deviceRate;
        float pitch;
        // The clip's rate must not matter: 440 Hz at pitch 1.5 is heard as 660 Hz, 1320 crossings,
        // whether stored at 22050 Hz or not.
        int crossingsPerSecond;  // 2 × heard frequency
    } cases[] = {
        {48000, 48000, 1.0f, 880}, {24000, 48000, 1.0f, 880},  {44100, 48000, 2.0f, 1760},
        {48000, 44100, 0.5f, 440}, {22050, 48000, 1.5f, 1320},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.clipRate << " -> " << c.deviceRate << " at pitch " << c.pitch);
        Capture cap(c.deviceRate);
        auto* s = cap.source(AudioClip::sine("a", 440.0f, 4.0f, c.clipRate));
        s->setPitch(c.pitch);
        s->play();
        cap.run(60);
        // Starting at the latency, the window runs past the recorded second by as much, and
        // zeroCrossings stops at the end of the data. The tolerance of 3 takes up that loss.
        EXPECT_NEAR(cap.zeroCrossings(cap.latency(), static_cast<size_t>(c.deviceRate)), c.crossingsPerSecond, 3);
    }
}

TEST(AudioMixer, StereoClipKeepsItsChannelsAndMonoGoesToBoth) {
    Capture cap;
    std::vector<float> lr;
    for (int i = 0; i < 4800; ++i) {
        lr.push_back(0.25f);
        lr.push_back(-0.75f);
    }
    cap.source(std::make_shared<AudioClip>("lr", 48000, 2, lr))->play();
    cap.run(1);
    // Indices 200 and 201 are left and right of frame 100. The clip is constant, so the exact
    // latency does not matter once the gain is up.
    EXPECT_FLOAT_EQ(cap.out[200], 0.25f);
    EXPECT_FLOAT_EQ(cap.out[201], -0.75f);
}

TEST(AudioMixer, MutedSourceIsSilentThenAudibleWhereItWas) {
    Capture cap;
    auto* s = cap.source(AudioClip::sine("music", 100.0f, 10.0f, 48000, 0.5f));
    s->setMute(true);
    s->play();
    cap.run(10);
    EXPECT_EQ(cap.peak(0), 0.0f);
    s->setMute(false);
    // Drops the muted output, so that indices count from the moment of unmuting.
    cap.out.clear();
    cap.run(1);
    // 10 frames in: 8000 samples. The gain comes up over a few dozen samples (no click), so
    // 100 samples on it is 0.5 sin(2π·100·8100/48000).
    EXPECT_NEAR(cap.out[2 * (cap.latency() + 100)], 0.5f * std::sin(2 * kPi * 100.0f * 8100 / 48000), 1e-4f);
    // The wave itself stands at 0.5 sin(240°), about -0.43, here; a gain that jumped straight to
    // full would fail this.
    EXPECT_LT(std::fabs(cap.out[2 * cap.latency()]), 0.05f);
}

TEST(AudioMixer, SilentWithoutSourcesAndRendersExactlyFrameTimeTimesRate) {
    Capture cap(44100);
    cap.run(60);
    EXPECT_EQ(cap.out.size(), 44100u * 2);  // 735 frames each, no drift
    EXPECT_EQ(cap.peak(0), 0.0f);
}

TEST(AudioMixer, NullDeviceIsTheDefaultAndAFailedDeviceFallsBack) {
    // Asks for 32000 Hz, a rate unlike the default, and then refuses to open.
    struct Failing : audiotest::CaptureDevice {
        Failing() : CaptureDevice(32000) {}
        bool open(AudioRenderer&) override { return false; }
    };
    Engine engine;
    auto& mixer = engine.system<AudioMixer>();
    EXPECT_EQ(mixer.sampleRate(), 48000);
    mixer.setDevice(std::make_unique<Failing>());
    EXPECT_NE(dynamic_cast<NullAudioDevice*>(&mixer.device()), nullptr);
    // The fallback keeps the rate of the device that failed instead of going back to 48000.
    EXPECT_EQ(mixer.sampleRate(), 32000);
}

TEST(AudioQueue, HandsOverInOrderWrapsAndRefusesWhenFull) {
    AudioQueue<int> q(6);  // rounded up to 8
    EXPECT_EQ(q.capacity(), 8u);
    int got = 0, expect = 0;
    // Three rounds send 24 values through 8 slots, so the slots get reused.
    for (int round = 0; round < 3; ++round) {
        int pushed = 0;
        while (q.push(round * 100 + pushed)) ++pushed;
        EXPECT_EQ(pushed, 8);
        for (int i = 0; i < 5; ++i) {
            // Five values are checked one by one; the 3 left in each round are only counted, which
            // makes the 9 below.
            ASSERT_TRUE(q.pop(got));
            EXPECT_EQ(got, round * 100 + i);
        }
        while (q.pop(got)) ++expect;
        EXPECT_EQ(q.popped(), q.pushed());
    }
    EXPECT_EQ(expect, 9);
    EXPECT_FALSE(q.pop(got));
}
