// Where a sound sits between the speakers, the music's duck, and the hold in the background.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioTestUtil.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Node.h"

using namespace platform;

namespace {

constexpr double kFrame = 1.0 / 60;

struct Rig {
    Engine engine;
    std::vector<float> out;
    Rig() { engine.system<AudioMixer>().setDevice(std::make_unique<audiotest::CaptureDevice>(48000, &out)); }
    AudioMixer& mixer() { return engine.system<AudioMixer>(); }
    AudioSource* source(float amplitude = 0.5f, int channels = 1, const char* name = "Source") {
        auto* s = engine.createNode(name)->addComponent<AudioSource>(
            AudioClip::sine("tone", 200.0f, 20.0f, 48000, amplitude, channels));
        s->setLoop(true);
        return s;
    }
    // Runs `frames` frames; the peak of each channel over the last of them (at most four, and
    // not the first: gains ramp in and the limiter delays).
    void run(int frames, float& left, float& right) {
        out.clear();
        for (int i = 0; i < frames; ++i) engine.runFrame(kFrame);
        left = right = 0;
        const size_t from = static_cast<size_t>(std::max(1, frames - 4)) * 800 * 2;
        for (size_t i = from; i + 1 < out.size(); i += 2) {
            left = std::max(left, std::fabs(out[i]));
            right = std::max(right, std::fabs(out[i + 1]));
        }
    }
};

}  // namespace

TEST(AudioPan, MonoPansAtConstantPowerAndStereoIsBalanced) {
    struct Case {
        float pan;
        int channels;
        float left, right;  // peaks of a 0.5 tone
    } cases[] = {
        {0.0f, 1, 0.5f, 0.5f},        {-1.0f, 1, 0.7071f, 0.0f}, {1.0f, 1, 0.0f, 0.7071f},
        {-0.5f, 1, 0.6533f, 0.2706f},  // sqrt(2)·cos(π/8), sqrt(2)·sin(π/8) of 0.5
        {0.5f, 1, 0.2706f, 0.6533f},  {0.0f, 2, 0.5f, 0.5f},     {0.5f, 2, 0.3536f, 0.5f},  // the far side at cos(π/4)
        {-1.0f, 2, 0.5f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "pan " << c.pan << ", " << c.channels << " channels");
        Rig rig;
        AudioSource* s = rig.source(0.5f, c.channels);
        s->setPan(c.pan);
        s->play();
        float l, r;
        rig.run(6, l, r);
        EXPECT_NEAR(l, c.left, 2e-3f);
        EXPECT_NEAR(r, c.right, 2e-3f);
        if (c.channels == 1) {
            EXPECT_NEAR(l * l + r * r, 0.5f, 3e-3f);  // the same power everywhere
        }
    }
}

TEST(AudioPan, SpatialSourceSoundsOnTheListenersSideAndFollowsItsNode) {
    Rig rig;
    // A camera looking along +x, as the run's does.
    Node* ear = rig.engine.createNode("Ear");
    ear->setPosition({10, 35, 0});
    ear->setLocalEulerAngles({24, 90, 0});
    AudioSource* s = rig.source();
    s->setSpatialSpread(32);
    s->play();
    float l, r;

    rig.run(4, l, r);  // no listener: centred
    EXPECT_NEAR(l, r, 1e-3f);

    rig.mixer().setListener(ear);
    const Vector3 right = ear->right();
    for (float side : {-16.0f, 16.0f, -64.0f}) {
        SCOPED_TRACE(side);
        // Ahead of the ear and `side` along its right: what the screen shows on that side.
        s->node()->setPosition(ear->position() + ear->forward() * 100 + right * side);
        EXPECT_NEAR(rig.mixer().panOf(*s), std::clamp(side / 32, -1.0f, 1.0f), 1e-4f);
        rig.run(6, l, r);
        if (side < 0) {
            EXPECT_GT(l, 1.5f * r);
        } else {
            EXPECT_GT(r, 1.5f * l);
        }
    }
    // An explicit pan is not spatial's business and the other way round.
    s->setSpatialSpread(0);
    s->setPan(0.25f);
    EXPECT_FLOAT_EQ(rig.mixer().panOf(*s), 0.25f);
    // A listener that goes leaves the sources centred, not reading a freed node.
    Node::destroy(ear);
    rig.run(2, l, r);
    s->setSpatialSpread(32);
    EXPECT_FLOAT_EQ(rig.mixer().panOf(*s), 0.25f);
}

TEST(AudioDuck, MusicDucksWhileAnyoneAsksAndEffectsStay) {
    Rig rig;
    AudioSource* music = rig.source(0.4f, 2, "Music");
    music->setBus(AudioBus::Music);
    music->setPan(0);
    AudioSource* effect = rig.source(0.2f, 1, "Effect");
    effect->setPan(1);  // right only; the music's level reads on the left
    music->play();
    effect->play();
    float l, r;
    rig.run(6, l, r);
    EXPECT_NEAR(l, 0.4f, 2e-3f);

    rig.mixer().setDucked(DuckReason::Menu, true);
    rig.run(60, l, r);
    EXPECT_NEAR(rig.mixer().musicGain(), AudioMixer::kDuckGain, 1e-6f);
    EXPECT_NEAR(l, 0.4f * AudioMixer::kDuckGain, 0.01f);  // the last frames: fully ducked
    EXPECT_NEAR(r, 0.4f * AudioMixer::kDuckGain + 0.2f * std::sqrt(2.0f), 0.02f);

    // Two reasons: the music comes back only when both are over, and gradually.
    rig.mixer().setDucked(DuckReason::Ad, true);
    rig.mixer().setDucked(DuckReason::Menu, false);
    rig.run(30, l, r);
    EXPECT_TRUE(rig.mixer().ducked());
    EXPECT_NEAR(rig.mixer().musicGain(), AudioMixer::kDuckGain, 1e-6f);
    rig.mixer().setDucked(DuckReason::Ad, false);
    rig.run(1, l, r);
    EXPECT_GT(rig.mixer().musicGain(), AudioMixer::kDuckGain);
    EXPECT_LT(rig.mixer().musicGain(), 0.6f);
    rig.run(60, l, r);
    EXPECT_FLOAT_EQ(rig.mixer().musicGain(), 1.0f);
    EXPECT_NEAR(l, 0.4f, 2e-3f);
}

TEST(AudioSuspend, BackgroundHoldsEverythingAndItResumesWhereItWas) {
    Rig rig;
    AudioSource* music = rig.source(0.4f, 2, "Music");
    music->setBus(AudioBus::Music);
    AudioSource* once =
        rig.engine.createNode("Once")->addComponent<AudioSource>(AudioClip::sine("once", 300.0f, 0.5f, 48000, 0.2f));
    music->play();
    once->play();
    float l, r;
    rig.run(12, l, r);
    const float at = music->time();
    EXPECT_NEAR(at, 12 * kFrame, 1e-3);

    rig.engine.sendApplicationPause(true);
    EXPECT_TRUE(rig.mixer().suspended());
    rig.run(120, l, r);  // two seconds away: far past the one-shot's end
    EXPECT_EQ(l, 0.0f);
    EXPECT_EQ(r, 0.0f);
    EXPECT_FLOAT_EQ(music->time(), at);
    EXPECT_TRUE(once->isPlaying());

    rig.engine.sendApplicationPause(false);
    rig.run(6, l, r);
    EXPECT_GT(l, 0.3f);
    EXPECT_NEAR(music->time(), at + 6 * kFrame, 1e-3);
    EXPECT_TRUE(once->isPlaying());
    // And the listener's own pause is separate: coming back does not lift it.
    rig.mixer().setPaused(true);
    rig.engine.sendApplicationPause(true);
    rig.engine.sendApplicationPause(false);
    rig.run(4, l, r);
    EXPECT_EQ(l, 0.0f);
}
