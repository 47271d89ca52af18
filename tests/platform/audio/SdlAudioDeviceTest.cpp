// The SDL output: no device, a refused device and a device lost during play all leave the game
// running in silence with a warning; a working device mixes on its own thread.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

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

TEST(SdlAudioDevice, WorkingDeviceMixesOnItsOwnThreadAndALossLaterIsSilenceNotAStall) {
    DriverScope scope("dummy");
    CaptureLogSink log;
    Engine engine;
    auto device = std::make_unique<SdlAudioDevice>();
    SdlAudioDevice* d = device.get();
    auto& mixer = engine.system<AudioMixer>();
    mixer.setDevice(std::move(device));
    ASSERT_TRUE(d->playing()) << "the dummy driver should open";
    // A buffer of the order of a sound server's period.
    EXPECT_GE(d->bufferFrames() * 1000 / d->sampleRate(), 5);
    EXPECT_LE(d->bufferFrames() * 1000 / d->sampleRate(), 50);
    AudioSource* tone = playingTone(engine);
    engine.runFrame(1.0 / 60);
    EXPECT_TRUE(mixer.audible());
    ASSERT_GT(mixer.renderer().sent(), 0u);
    // The device's thread takes the frame's commands in by itself, with no further frame.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (mixer.renderer().applied() < mixer.renderer().sent() && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(mixer.renderer().applied(), mixer.renderer().sent());

    d->simulateLoss();
    float before = tone->time();
    for (int i = 0; i < 30; ++i) engine.runFrame(1.0 / 60);
    EXPECT_TRUE(d->lost());
    EXPECT_FALSE(d->playing());
    EXPECT_FALSE(mixer.audible());
    EXPECT_TRUE(log.contains("sound device was lost"));
    EXPECT_NEAR(tone->time() - before, 0.5f, 0.02f);
    EXPECT_EQ(log.count(LogLevel::Error), 0u);
}
