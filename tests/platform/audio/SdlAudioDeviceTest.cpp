// The SDL output: no device, a refused device and a device lost during play all leave the game
// running in silence with a warning; a working device is kept filled without overfilling.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/SdlAudioDevice.h"
#include "platform/core/Log.h"
#include "platform/scene/Engine.h"

using namespace platform;

namespace {

struct DriverScope {
    explicit DriverScope(const char* driver) { setenv("SDL_AUDIODRIVER", driver, 1); }
    ~DriverScope() { unsetenv("SDL_AUDIODRIVER"); }
};

AudioSource* playingTone(Engine& engine) {
    auto* s = engine.createNode("Tone")->addComponent<AudioSource>();
    s->setClip(AudioClip::sine("tone", 440, 2.0f));
    s->play();
    return s;
}

}  // namespace

TEST(SdlAudioDevice, MissingDeviceOrDriverPlaysOnInSilenceWithAWarning) {
    struct Case {
        const char* driver;
        const char* device;
    };
    // A driver SDL does not have; a real (dummy) driver asked for a device that is not there.
    for (const Case& c : {Case{"no-such-driver", ""}, Case{"dummy", "No Such Device 42"}}) {
        DriverScope scope(c.driver);
        CaptureLogSink log;
        Engine engine;
        auto device = std::make_unique<SdlAudioDevice>(c.device);
        SdlAudioDevice* d = device.get();
        engine.system<AudioMixer>().setDevice(std::move(device));
        AudioSource* tone = playingTone(engine);
        for (int i = 0; i < 30; ++i) engine.runFrame(1.0 / 60);
        EXPECT_EQ(&engine.system<AudioMixer>().device(), d) << c.driver;
        EXPECT_FALSE(d->playing()) << c.driver;
        EXPECT_EQ(log.count(LogLevel::Warning), 1u) << c.driver;
        EXPECT_EQ(log.count(LogLevel::Error), 0u) << c.driver;
        // The sound moves on in engine time as if it were heard.
        EXPECT_NEAR(tone->time(), 0.5f, 0.02f) << c.driver;
        EXPECT_TRUE(tone->isPlaying());
    }
}

TEST(SdlAudioDevice, WorkingDeviceIsKeptAtItsLatencyAndALossLaterIsSilenceNotAStall) {
    DriverScope scope("dummy");
    CaptureLogSink log;
    Engine engine;
    auto device = std::make_unique<SdlAudioDevice>();
    SdlAudioDevice* d = device.get();
    engine.system<AudioMixer>().setDevice(std::move(device));
    ASSERT_TRUE(d->playing()) << "the dummy driver should open";
    AudioRing& ring = engine.system<AudioMixer>().ring();
    AudioSource* tone = playingTone(engine);
    engine.runFrame(1.0 / 60);
    // Filled up to the target, in whole blocks at most.
    EXPECT_GE(ring.available() + 1, d->latencyTarget() - AudioMixer::kBlockFrames);
    EXPECT_LE(ring.available(), d->latencyTarget() + AudioMixer::kBlockFrames);
    for (int i = 0; i < 5; ++i) engine.runFrame(1.0 / 60);
    EXPECT_LE(ring.available(), d->latencyTarget() + AudioMixer::kBlockFrames);

    d->simulateLoss();
    float before = tone->time();
    for (int i = 0; i < 30; ++i) engine.runFrame(1.0 / 60);
    EXPECT_TRUE(d->lost());
    EXPECT_FALSE(d->playing());
    EXPECT_TRUE(log.contains("sound device was lost"));
    EXPECT_NEAR(tone->time() - before, 0.5f, 0.02f);
    EXPECT_EQ(log.count(LogLevel::Error), 0u);
}
