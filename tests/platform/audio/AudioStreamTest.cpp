// Clips kept as their files have them, long Ogg clips as their encoded bytes and 16-bit PCM as
// 16-bit: what the device hears is what the clip decoded to floats gives, across the loop point,
// a pause, a seek and damaged data.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioStream.h"
#include "platform/audio/AudioTestUtil.h"
#include "platform/audio/OggTestUtil.h"
#include "platform/core/Log.h"
#include "platform/scene/Engine.h"

using namespace platform;

namespace {

constexpr double kFrame = 1.0 / 60;
constexpr size_t kPull = 800;  // a frame's worth at 48 kHz

// An engine whose device renders when the test pulls, waiting first for the streams to be
// decoded ahead, as the worker would be on time on a device.
struct Player {
    Engine engine;
    audiotest::PullDevice* device;
    AudioSource* source = nullptr;
    std::vector<float> heard;
    explicit Player(std::shared_ptr<AudioClip> clip) {
        auto d = std::make_unique<audiotest::PullDevice>();
        device = d.get();
        engine.system<AudioMixer>().setDevice(std::move(d));
        source = engine.createNode("Music")->addComponent<AudioSource>(std::move(clip));
        source->setVolume(0.5f);
    }
    AudioMixer& mixer() { return engine.system<AudioMixer>(); }
    // Frames of the game, each followed by its share of sound.
    void frame(int count = 1) {
        for (int i = 0; i < count; ++i) {
            engine.runFrame(kFrame);
            if (AudioStreamer* s = mixer().streamer()) s->waitFilled();
            std::vector<float> out = device->pull(kPull);
            heard.insert(heard.end(), out.begin(), out.end());
        }
    }
};

std::shared_ptr<AudioClip> loadAs(const std::vector<unsigned char>& bytes, const std::string& file, AudioKeep keep) {
    return AudioClip::loadOgg(audiotest::writeFile(file, bytes), keep);
}

float largestDifference(const std::vector<float>& a, const std::vector<float>& b, size_t from = 0,
                        size_t to = SIZE_MAX) {
    float d = 0;
    for (size_t i = from; i < std::min({a.size(), b.size(), to}); ++i) d = std::max(d, std::fabs(a[i] - b[i]));
    return d;
}

}  // namespace

TEST(AudioStream, LongOggClipsStayEncodedAndTheNullDeviceDecodesNothing) {
    const auto longOgg = audiotest::encodeOgg(2, 22050, AudioClip::kStreamSeconds + 1, 0.5f, 660);
    auto clip = loadAs(longOgg, "long.ogg", AudioKeep::Auto);
    ASSERT_TRUE(clip);
    EXPECT_TRUE(clip->streamed());
    EXPECT_TRUE(clip->samples().empty());
    EXPECT_NEAR(clip->length(), AudioClip::kStreamSeconds + 1, 0.01f);
    EXPECT_LT(clip->bytes(), clip->frames() * 2 * sizeof(float) / 10);
    auto whole = loadAs(longOgg, "long.ogg", AudioKeep::Decoded);
    ASSERT_TRUE(whole);
    EXPECT_FALSE(whole->streamed());
    EXPECT_EQ(whole->frames(), clip->frames());
    auto shortClip = loadAs(audiotest::encodeOgg(1, 44100, 1.0f, 0.5f), "short.ogg", AudioKeep::Auto);
    ASSERT_TRUE(shortClip);
    EXPECT_FALSE(shortClip->streamed());

    // Headless: the source keeps its time and nothing is decoded.
    Engine engine;
    auto* s = engine.createNode("Music")->addComponent<AudioSource>(clip);
    s->setLoop(true);
    s->play();
    for (int i = 0; i < 60; ++i) engine.runFrame(kFrame);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_NEAR(s->time(), 1.0f, 0.02f);
    EXPECT_EQ(engine.system<AudioMixer>().streamer(), nullptr);
}

// The same playing, heard from the whole decoded clip and from its stream: round the loop
// point several times (the ring is shorter than the clip), through a pause and its resume, a
// jump with setTime, the music bus ducking, a restart and a mute, at the device's rate and
// resampled.
TEST(AudioStream, StreamedClipSoundsAsTheDecodedOneAcrossLoopsPausesAndSeeks) {
    struct Case {
        int channels;
        int rate;
        float pitch;
    } cases[] = {{2, 48000, 1.0f}, {2, 44100, 1.25f}, {1, 22050, 0.8f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        const auto bytes = audiotest::encodeOgg(c.channels, c.rate, 1.5f, 0.6f, 660);
        Player whole(loadAs(bytes, "loop.ogg", AudioKeep::Decoded));
        Player streamed(loadAs(bytes, "loop.ogg", AudioKeep::Encoded));
        ASSERT_TRUE(whole.source->clip() && streamed.source->clip());
        ASSERT_TRUE(streamed.source->clip()->streamed());
        ASSERT_EQ(whole.source->clip()->frames(), streamed.source->clip()->frames());
        // A lap of the clip, in frames of the game.
        const int lap = static_cast<int>(1.5 / c.pitch / kFrame) + 1;
        for (Player* p : {&whole, &streamed}) {
            p->source->setLoop(true);
            p->source->setBus(AudioBus::Music);
            p->source->setPitch(c.pitch);
            p->source->play();
            p->frame(3 * lap);
            p->mixer().setPaused(true);
            p->frame(8);
            p->mixer().setPaused(false);
            p->frame(lap / 2);
            p->source->setTime(0.9f);
            p->frame(lap / 2);
            p->mixer().setDucked(DuckReason::Menu, true);
            p->frame(lap / 2);
            p->mixer().setDucked(DuckReason::Menu, false);
            p->source->play();
            p->frame(lap / 2);
            p->source->setMute(true);
            p->frame(lap);
            p->source->setMute(false);
            p->frame(lap / 2);
        }
        ASSERT_EQ(whole.heard.size(), streamed.heard.size());
        const float d = largestDifference(whole.heard, streamed.heard);
        std::printf("[ stream ] %d ch at %d Hz, pitch %.2f: largest difference %g\n", c.channels, c.rate, c.pitch, d);
        EXPECT_LE(d, 1e-6f);
        EXPECT_GT(*std::max_element(streamed.heard.begin(), streamed.heard.end()), 0.2f);
    }
}

TEST(AudioStream, SixteenBitClipSoundsAsItsFloatDecoding) {
    std::vector<float> tone(2 * 30000);
    for (size_t i = 0; i < tone.size(); ++i) tone[i] = 0.6f * std::sin(0.01f * static_cast<float>(i * (i % 2 + 2)));
    const auto bytes = audiotest::makeWav(tone, {1, 2, 44100, 16});
    const auto file = audiotest::writeFile("pcm16.wav", bytes);
    Player pcm(AudioClip::load(file));
    Player floats(AudioClip::load(file, AudioKeep::Decoded));
    ASSERT_FALSE(pcm.source->clip()->pcm16().empty());
    ASSERT_FALSE(floats.source->clip()->samples().empty());
    for (Player* p : {&pcm, &floats}) {
        p->source->setLoop(true);
        p->source->setPitch(1.3f);
        p->source->play();
        p->frame(60);
        p->source->setLoop(false);
        p->frame(60);
    }
    ASSERT_EQ(pcm.heard.size(), floats.heard.size());
    EXPECT_EQ(largestDifference(pcm.heard, floats.heard), 0.0f);
    EXPECT_GT(*std::max_element(pcm.heard.begin(), pcm.heard.end()), 0.2f);
}

// Damage in the middle of the file: the stream says so and is silent from there to the clip's
// end, as the decoded clip is; nothing crashes.
TEST(AudioStream, DamagedDataMidStreamIsLoggedAndHeardAsSilence) {
    const float seconds = 6.0f;
    const auto good = audiotest::encodeOgg(2, 48000, seconds, 0.6f, 660);
    auto bad = good;
    const size_t from = bad.size() * 2 / 5, to = bad.size() / 2;
    for (size_t i = from; i < to; ++i) bad[i] = static_cast<unsigned char>(i * 131 + 7);

    CaptureLogSink log;
    Player reference(loadAs(good, "good.ogg", AudioKeep::Decoded));
    Player whole(loadAs(bad, "damaged.ogg", AudioKeep::Decoded));
    Player streamed(loadAs(bad, "damaged.ogg", AudioKeep::Encoded));
    ASSERT_TRUE(whole.source->clip() && streamed.source->clip());
    for (Player* p : {&reference, &whole, &streamed}) {
        p->source->play();
        p->frame(static_cast<int>(seconds / kFrame) + 4);
        EXPECT_FALSE(p->source->isPlaying());
    }
    EXPECT_TRUE(log.contains("AudioStream: [damaged]")) << "the stream names the clip";
    EXPECT_TRUE(log.contains("damaged data at"));
    EXPECT_LE(largestDifference(whole.heard, streamed.heard), 1e-6f);

    // Before the damage it is the clip as it was; the last half is silent.
    const size_t frames = streamed.heard.size() / 2;
    EXPECT_LE(largestDifference(reference.heard, streamed.heard, 0, frames / 4 * 2), 1e-6f);
    EXPECT_GT(*std::max_element(streamed.heard.begin(), streamed.heard.begin() + frames / 4 * 2), 0.2f);
    EXPECT_TRUE(std::all_of(streamed.heard.begin() + frames, streamed.heard.end(), [](float v) { return v == 0; }));
}
