// Sound rules on the real game scene: footsteps while the runner is on the ground, silence in
// the air, the landing sound, and the sound switch.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "GameSceneFixture.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioTestUtil.h"
#include "run/PowerupScript.h"
#include "session/StatusKeys.h"

using session::PauseStatus;
using session::ResumeStatus;

namespace gametest {
namespace {

using platform::Key;
using run::CharacterSounds;

class GameSoundSceneTest : public GameSceneFixture {
protected:
    void SetUp() override {
        GameSceneFixture::SetUp();
        startOn("Patch_Straight");
    }
    void begin() {
        firstFrame();
        clearTrack();
    }
    bool footsteps() const { return sound->isPlaying(CharacterSounds::Footsteps); }
    bool landing() const { return sound->isPlaying(CharacterSounds::JumpLand); }
};

// The menu's sound switch, as the run finds it at its start; only 1 means off.
class GameSoundSwitchTest : public GameSoundSceneTest, public ::testing::WithParamInterface<int> {};

TEST_P(GameSoundSwitchTest, FootstepsOnTheGroundNotInTheAirAndNothingWithSoundOff) {
    const bool heard = GetParam() != 1;
    platform::Store::setInt("isSoundPause", GetParam());
    begin();
    EXPECT_FALSE(footsteps());  // frozen before the launch
    launch();
    runFor(0.5);
    EXPECT_EQ(sound->isSoundEnabled(), heard);
    EXPECT_EQ(footsteps(), heard);
    if (heard) {
        EXPECT_NEAR(sound->asCharacterSounds[0]->pitch(), runner->getCurrentForwardSpeed() / 3, 0.02f);
    }
    for (int jump = 0; jump < 2; ++jump) {
        press(Key::Up);
        frame(3);
        ASSERT_TRUE(runner->bInAir);
        EXPECT_FALSE(footsteps());
        ASSERT_TRUE(runUntil([&] { return !runner->bInAir; }, 2));
        bool landed = false;
        for (int i = 0; i < 3; ++i) {
            landed = landed || landing();
            frame();
        }
        EXPECT_EQ(landed, heard);
        EXPECT_EQ(footsteps(), heard);
        runFor(0.5);
        EXPECT_EQ(footsteps(), heard);
    }
    platform::Node* diamond = place("Diamond", 60);
    diamond->getComponent<run::PowerupScript>()->initPowerupScript();
    ASSERT_TRUE(runUntil([&] { return powerups->getCurrencyUnits() == 1; }, 2));
    EXPECT_EQ(sound->isPlaying(run::PowerupSounds::CurrencyCollection), heard);
    EXPECT_EQ(sound->isPlaying(run::EnemySounds::Siren), heard);  // the launch's chase
}

INSTANTIATE_TEST_SUITE_P(IsSoundPause, GameSoundSwitchTest, ::testing::Values(0, 1, 2));

TEST_F(GameSoundSceneTest, PauseSilencesTheEffectsAndKeepsTheMusic) {
    begin();
    launch();
    runFor(0.5);
    ASSERT_TRUE(footsteps());
    ASSERT_TRUE(sound->asMusic[0]->isPlaying());
    ASSERT_TRUE(sound->isPlaying(run::EnemySounds::Siren));  // the launch started a chase
    session::setPauseStatus(PauseStatus::Requested);
    frame(2);  // the footstep loop may start them once more in the pause's own frame
    EXPECT_FALSE(footsteps());
    EXPECT_FALSE(sound->isPlaying(run::EnemySounds::Siren));
    EXPECT_TRUE(sound->asMusic[0]->isPlaying());
    runFor(1.0);
    EXPECT_FALSE(footsteps());
    platform::Store::setInt("isMusicPause", 1);
    frame();
    EXPECT_TRUE(sound->asMusic[0]->mute());
    EXPECT_TRUE(sound->asMusic[0]->isPlaying());
    // The resume's launch starts the footsteps again.
    session::setResumeStatus(ResumeStatus::Requested);
    ASSERT_TRUE(runUntil([&] { return !session->isGamePaused(); }, 4));
    frame();
    EXPECT_TRUE(footsteps());
}

// Everything at once: the running footsteps, the music and the siren of the chase, with a landing
// and a diamond on top four times a second. The master bus leaves headroom instead of clipping.
TEST_F(GameSoundSceneTest, LandingsDiamondsAndTheSirenTogetherNeverReachFullScale) {
    std::vector<float> out;
    engine.system<platform::AudioMixer>().setDevice(std::make_unique<audiotest::CaptureDevice>(48000, &out));
    begin();
    launch();
    runFor(0.5);
    ASSERT_TRUE(footsteps());
    ASSERT_TRUE(sound->isPlaying(run::EnemySounds::Siren));
    out.clear();
    for (int i = 0; i < 16; ++i) {
        sound->playSound(CharacterSounds::JumpLand);
        sound->playSound(run::PowerupSounds::CurrencyCollection);
        runFor(0.25);
    }
    ASSERT_GT(out.size(), 48000u * 3);
    float peak = 0;
    size_t atFullScale = 0;
    for (float s : out) {
        peak = std::max(peak, std::fabs(s));
        if (std::fabs(s) >= 1.0f) ++atFullScale;
    }
    std::printf("[ mix ] peak %.3f, %zu samples at full scale, limiter down to %.2f\n", peak, atFullScale,
                engine.system<platform::AudioMixer>().renderer().limiter().takeLowestGain());
    EXPECT_EQ(atFullScale, 0u);
    EXPECT_LT(peak, 0.9f);
}

}  // namespace
}  // namespace gametest
