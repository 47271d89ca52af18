// A main loop that stalls must not be heard: SDL's disk driver writes what the device plays to
// a file at the pace of a real device, while the game stalls for 150 ms every 2 s of its clock.
// Frames between the stalls run without waiting (the game clock is simulated), so half a minute
// of game costs about two seconds.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>
#include <vector>

#include "common/ScopedEnv.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioTestUtil.h"
#include "platform/audio/OggTestUtil.h"
#include "platform/audio/SdlAudioDevice.h"
#include "platform/core/Log.h"
#include "platform/scene/Engine.h"

using namespace platform;
using test_support::ScopedEnv;

namespace {

struct Gaps {
    int count = 0;
    double longestMs = 0;
    double totalMs = 0;
    double heardMs = 0;  // from the first sound to the end of the file
};

// Runs of at least 2 ms of exact silence between the first and the last sound of the file.
Gaps findGaps(const std::vector<float>& samples, int rate) {
    const size_t frames = samples.size() / 2;
    auto silent = [&](size_t f) { return samples[2 * f] == 0.0f && samples[2 * f + 1] == 0.0f; };
    size_t first = 0, last = frames;
    while (first < frames && silent(first)) ++first;
    while (last > first && silent(last - 1)) --last;
    Gaps g;
    g.heardMs = 1000.0 * static_cast<double>(last - first) / rate;
    const size_t minRun = static_cast<size_t>(rate) / 500;
    for (size_t f = first; f < last;) {
        if (!silent(f)) {
            ++f;
            continue;
        }
        size_t end = f;
        while (end < last && silent(end)) ++end;
        if (end - f >= minRun) {
            const double ms = 1000.0 * static_cast<double>(end - f) / rate;
            ++g.count;
            g.totalMs += ms;
            g.longestMs = std::max(g.longestMs, ms);
        }
        f = end;
    }
    return g;
}

}  // namespace

// A decoded clip, and one streamed from its encoded bytes (whose worker must keep up too).
TEST(AudioStall, StalledMainLoopLeavesNoGapInTheDevicesOutput) {
    const auto ogg = audiotest::writeFile("stall.ogg", audiotest::encodeOgg(2, 48000, 2.0f, 0.5f, 330));
    for (bool streamed : {false, true}) {
        SCOPED_TRACE(streamed ? "streamed" : "decoded");
        std::shared_ptr<AudioClip> clip =
            streamed ? AudioClip::loadOgg(ogg, AudioKeep::Encoded) : AudioClip::sine("tone", 220, 1.0f, 48000, 0.5f);
        ASSERT_TRUE(clip);
        ASSERT_EQ(clip->streamed(), streamed);
        const auto file =
            std::filesystem::temp_directory_path() / ("runaway_stall_" + std::to_string(::getpid()) + ".raw");
        std::filesystem::remove(file);
        Gaps gaps;
        int rate = 0;
        {
            ScopedEnv driver("SDL_AUDIODRIVER", "disk");
            ScopedEnv out("SDL_DISKAUDIOFILE", file.string());
            Engine engine;
            auto device = std::make_unique<SdlAudioDevice>();
            SdlAudioDevice* d = device.get();
            engine.system<AudioMixer>().setDevice(std::move(device));
            if (!d->playing()) GTEST_SKIP() << "this SDL has no disk audio driver";
            rate = d->sampleRate();

            auto* tone = engine.createNode("Tone")->addComponent<AudioSource>(clip);
            tone->setLoop(true);
            tone->play();
            constexpr double kFrame = 1.0 / 60;
            constexpr int kStallEvery = 120;  // 2 s of frames
            constexpr double kStall = 0.150;
            for (int frame = 1; frame <= 30 * 60; ++frame) {
                double seconds = kFrame;
                if (frame % kStallEvery == 0) {
                    std::this_thread::sleep_for(std::chrono::duration<double>(kStall));
                    seconds += kStall;
                }
                engine.runFrame(seconds);
            }
            engine.system<AudioMixer>().setDevice(nullptr);  // closes the file
        }
        std::ifstream in(file, std::ios::binary | std::ios::ate);
        ASSERT_TRUE(in) << file;
        std::vector<float> samples(static_cast<size_t>(in.tellg()) / sizeof(float));
        in.seekg(0);
        in.read(reinterpret_cast<char*>(samples.data()), static_cast<std::streamsize>(samples.size() * sizeof(float)));
        std::filesystem::remove(file);

        gaps = findGaps(samples, rate);
        std::printf("[ stall ] %s: %.0f ms heard, %d gaps, %.0f ms silent, longest %.0f ms\n",
                    streamed ? "streamed" : "decoded", gaps.heardMs, gaps.count, gaps.totalMs, gaps.longestMs);
        // The device played on through every stall (15 × 150 ms) ...
        EXPECT_GT(gaps.heardMs, 15 * 150 * 0.9);
        // ... and never ran dry.
        EXPECT_EQ(gaps.count, 0);
    }
}
