// The device thread's half of the sound: what it plays while the main thread is away, how gain
// changes sound, the limiter, and the clips it reads staying alive; and the null device, which
// mixes nothing while the sources keep time.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioLimiter.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioRenderer.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioTestUtil.h"
#include "platform/core/Math.h"
#include "platform/scene/Engine.h"

using namespace platform;

namespace {

constexpr double kFrame = 1.0 / 60;

float peakOf(const std::vector<float>& v, size_t from = 0, size_t to = SIZE_MAX) {
    float p = 0;
    for (size_t i = from; i < std::min(to, v.size()); ++i) p = std::max(p, std::fabs(v[i]));
    return p;
}

// Largest change between neighbouring samples of one channel: a click shows as a jump.
float largestStep(const std::vector<float>& v) {
    float s = 0;
    for (size_t i = 2; i < v.size(); ++i) s = std::max(s, std::fabs(v[i] - v[i - 2]));
    return s;
}

// Longest run of silent frames from frame `from` on.
size_t longestSilence(const std::vector<float>& v, size_t from) {
    size_t run = 0, longest = 0;
    for (size_t i = 2 * from; i + 1 < v.size(); i += 2) {
        run = v[i] == 0.0f && v[i + 1] == 0.0f ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    return longest;
}

struct Pulled {
    Engine engine;
    audiotest::PullDevice* device;
    Pulled() {
        auto d = std::make_unique<audiotest::PullDevice>();
        device = d.get();
        engine.system<AudioMixer>().setDevice(std::move(d));
    }
    AudioSource* source(std::shared_ptr<AudioClip> clip, float volume = 1.0f, bool loop = false) {
        auto* s = engine.createNode("Source")->addComponent<AudioSource>(std::move(clip));
        s->setVolume(volume);
        s->setLoop(loop);
        return s;
    }
    void frame() { engine.runFrame(kFrame); }
};

}  // namespace

TEST(AudioRenderer, VoicesPlayOnWhileTheMainThreadIsAway) {
    Pulled p;
    auto* loop = p.source(AudioClip::sine("loop", 200, 0.1f, 48000, 0.4f), 1.0f, true);
    auto* once = p.source(AudioClip::sine("once", 300, 0.5f, 48000, 0.4f));
    loop->play();
    once->play();
    p.frame();
    // Two seconds of output with no frame in between: the loop never stops, the one-shot plays
    // its half second and ends.
    std::vector<float> out = p.device->pull(96000);
    const size_t lat = p.engine.system<AudioMixer>().renderer().latencyFrames();
    EXPECT_LE(longestSilence(out, lat), 1u);
    EXPECT_GT(peakOf(out, 2 * 1000, 2 * 20000), 0.6f);  // both
    EXPECT_LT(peakOf(out, 2 * 30000), 0.41f);           // the loop alone
    EXPECT_EQ(p.engine.system<AudioMixer>().renderer().activeVoices(), 1u);
}

TEST(AudioRenderer, OneShotEndsOnTheDeviceEvenWhenTheClockGotThereFirst) {
    Pulled p;
    auto* once = p.source(AudioClip::sine("once", 300, 0.05f, 48000, 0.5f));  // 2400 frames
    once->play();
    for (int i = 0; i < 6; ++i) p.frame();  // 0.1 s: ended on the main thread's clock
    ASSERT_FALSE(once->isPlaying());
    EXPECT_EQ(p.engine.system<AudioMixer>().voicesInUse(), 0u);
    // The device comes to it late, and still hears all of it.
    std::vector<float> out = p.device->pull(4800);
    const size_t lat = p.engine.system<AudioMixer>().renderer().latencyFrames();
    EXPECT_GT(peakOf(out, 2 * (lat + 2200), 2 * (lat + 2400)), 0.1f);
    EXPECT_EQ(peakOf(out, 2 * (lat + 2401)), 0.0f);
}

TEST(AudioRenderer, StopsVolumeChangesAndPausesRampInsteadOfClicking) {
    struct Case {
        const char* what;
        void (*change)(AudioSource*);
        bool silentAfter;
    } cases[] = {
        {"stop", [](AudioSource* s) { s->stop(); }, true},
        {"mute", [](AudioSource* s) { s->setMute(true); }, true},
        {"volume", [](AudioSource* s) { s->setVolume(0.1f); }, false},
        {"pause", [](AudioSource*) { AudioListener::setPause(true); }, true},
        {"node off", [](AudioSource* s) { s->node()->setActive(false); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Pulled p;
        // A low tone at full level: one sample to the next moves it by at most 2π·50/48000.
        auto* s = p.source(AudioClip::sine("tone", 50, 1.0f, 48000, 0.8f), 1.0f, true);
        s->play();
        p.frame();
        std::vector<float> before = p.device->pull(2000);
        c.change(s);
        p.frame();
        std::vector<float> after = p.device->pull(4000);
        before.insert(before.end(), after.begin(), after.end());
        EXPECT_LT(largestStep(before), 0.025f);
        if (c.silentAfter) {
            EXPECT_EQ(peakOf(after, 2 * 1000), 0.0f);
        }
    }
}

TEST(AudioRenderer, ClipsHandedToTheDeviceLiveUntilItIsDoneWithThem) {
    Pulled p;
    auto* s = p.source(AudioClip::sine("only here", 440, 1.0f, 48000, 0.5f));
    s->play();
    p.frame();
    p.device->pull(100);
    // The source and with it the last reference to its clip go; the device has not yet heard
    // of it and is still playing the clip.
    Node::destroy(s->node());
    p.frame();
    std::vector<float> out = p.device->pull(1000);
    EXPECT_GT(peakOf(out, 0, 2 * 60), 0.0f);  // fading out, reading the clip
    EXPECT_EQ(peakOf(out, 2 * 200), 0.0f);
    EXPECT_EQ(p.engine.system<AudioMixer>().renderer().activeVoices(), 0u);
    EXPECT_EQ(p.engine.system<AudioMixer>().voicesInUse(), 0u);
}

TEST(AudioMixer, NullDeviceMixesNothingWhileTheSourcesKeepTime) {
    Engine engine;
    auto& mixer = engine.system<AudioMixer>();
    auto* s = engine.createNode("Tone")->addComponent<AudioSource>(AudioClip::sine("tone", 440, 1.0f));
    s->play();
    for (int i = 0; i < 30; ++i) engine.runFrame(kFrame);
    EXPECT_FALSE(mixer.audible());
    EXPECT_EQ(mixer.renderer().sent(), 0u);
    EXPECT_EQ(mixer.voicesInUse(), 0u);
    EXPECT_NEAR(s->time(), 0.5f, 1e-4f);
    for (int i = 0; i < 30; ++i) engine.runFrame(kFrame);
    EXPECT_FALSE(s->isPlaying());

    // A device taken mid-sound starts the source where its clock stands.
    auto* loop = engine.createNode("Loop")->addComponent<AudioSource>(AudioClip::sine("loop", 100, 10.0f, 48000, 0.5f));
    loop->play();
    for (int i = 0; i < 10; ++i) engine.runFrame(kFrame);
    std::vector<float> out;
    mixer.setDevice(std::make_unique<audiotest::CaptureDevice>(48000, &out));
    engine.runFrame(kFrame);
    const size_t lat = mixer.renderer().latencyFrames();
    EXPECT_NEAR(out[2 * (lat + 10)], 0.5f * std::sin(2 * kPi * 100.0f * 8010 / 48000), 1e-4f);
}

TEST(AudioLimiter, PassesQuietSoundUnchangedAndHoldsLoudSoundUnderTheCeiling) {
    struct Case {
        const char* what;
        float amplitude;
        float frequency;
    } cases[] = {
        {"quiet", 0.5f, 440},
        {"just under", 0.83f, 440},
        {"twice full scale", 2.0f, 440},
        {"a bass at four times", 4.0f, 60},
        {"a square wave, step by step", 3.0f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AudioLimiter lim(48000);
        const size_t lat = lim.latencyFrames();
        const size_t n = 24000;
        std::vector<float> in(2 * n), io;
        for (size_t i = 0; i < n; ++i) {
            // Silence, then the sound from frame 1000 on.
            float v = 0;
            if (i >= 1000) {
                v = c.frequency > 0 ? c.amplitude * std::sin(2 * kPi * c.frequency * (i - 1000) / 48000.0f)
                                    : ((i / 200) % 2 ? c.amplitude : -c.amplitude);
            }
            in[2 * i] = v;
            in[2 * i + 1] = -v;
        }
        io = in;
        for (size_t at = 0; at < n; at += 512) lim.process(io.data() + 2 * at, std::min<size_t>(512, n - at));
        EXPECT_LE(peakOf(io), AudioLimiter::kCeiling);
        if (c.amplitude < AudioLimiter::kCeiling) {
            for (size_t i = 0; i + lat < n; ++i) ASSERT_EQ(io[2 * (i + lat)], in[2 * i]) << i;
        } else {
            // Limited, not silenced: the loud part comes out near the ceiling.
            EXPECT_GT(peakOf(io, 2 * 12000), 0.8f * AudioLimiter::kCeiling);
        }
    }
}

TEST(AudioLimiter, RecoversAfterALoudBurst) {
    AudioLimiter lim(48000);
    std::vector<float> burst(2 * 4800), quiet(2 * 48000);
    for (size_t i = 0; i < burst.size(); ++i) burst[i] = 3.0f * std::sin(2 * kPi * 440 * (i / 2) / 48000.0f);
    for (size_t i = 0; i < quiet.size(); ++i) quiet[i] = 0.5f * std::sin(2 * kPi * 440 * (i / 2) / 48000.0f);
    lim.process(burst.data(), 4800);
    EXPECT_LT(lim.takeLowestGain(), 0.35f);
    lim.process(quiet.data(), 48000);
    EXPECT_GT(lim.gain(), 0.99f);
    EXPECT_GT(peakOf(quiet, 2 * 40000), 0.495f);
}
