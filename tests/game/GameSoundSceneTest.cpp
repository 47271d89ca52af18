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
    platform::Store::setInt(session::key::isSoundPause, GetParam());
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
    platform::Store::setInt(session::key::isMusicPause, 1);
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

// Diamonds drawn in by the magnet from the lanes beside the runner sound on their side: the lane
// the Right key leads to on the right, the other on the left; the runner's own sounds stay in
// the middle (the camera follows it).
TEST_F(GameSoundSceneTest, PickupsSoundOnTheSideTheyWereCaughtOn) {
    std::vector<float> out;
    auto& mixer = engine.system<platform::AudioMixer>();
    mixer.setDevice(std::make_unique<audiotest::CaptureDevice>(48000, &out));
    platform::Store::setInt("isMusicPause", 1);
    begin();
    launch();
    runFor(0.5);
    powerups->collectedPowerup(run::PowerUps::Magnetism);
    platform::AudioSource* chime = sound->asPowerupSounds[0];
    for (float laneZ : {-15.0f, 15.0f}) {  // -15: the lane Right leads to (see the hazard tests)
        SCOPED_TRACE(laneZ);
        const int before = powerups->getCurrencyUnits();
        platform::Node* diamond = place("Diamond", 40, laneZ);
        diamond->getComponent<run::PowerupScript>()->initPowerupScript();
        ASSERT_TRUE(runUntil([&] { return powerups->getCurrencyUnits() == before + 1; }, 2));
        const float pan = mixer.panOf(*chime);
        out.clear();
        runFor(0.3);
        double left = 0, right = 0;
        for (size_t i = 0; i + 1 < out.size(); i += 2) {
            left += double(out[i]) * out[i];
            right += double(out[i + 1]) * out[i + 1];
        }
        if (laneZ < 0) {
            EXPECT_GT(pan, 0.3f);
            EXPECT_GT(right, 1.5 * left);
        } else {
            EXPECT_LT(pan, -0.3f);
            EXPECT_GT(left, 1.5 * right);
        }
        EXPECT_LT(std::fabs(mixer.panOf(*sound->asCharacterSounds[0])), 0.1f);
    }
}

// The runner's moments have their sounds: a jump, a slide, and the crash of a front hit.
TEST_F(GameSoundSceneTest, JumpSlideAndCrashEachPlayTheirSound) {
    begin();
    launch();
    runFor(0.5);
    press(Key::Up);
    EXPECT_TRUE(runUntil([&] { return sound->isPlaying(CharacterSounds::Jump); }, 0.2));
    ASSERT_TRUE(runUntil([&] { return !runner->bInAir; }, 2));
    runFor(0.3);
    EXPECT_FALSE(sound->isPlaying(CharacterSounds::Slide));
    press(Key::Down);
    EXPECT_TRUE(runUntil([&] { return sound->isPlaying(CharacterSounds::Slide); }, 0.2));
    runFor(1.0);
    EXPECT_FALSE(sound->isPlaying(CharacterSounds::Crash));
    place("Crate", 120);
    ASSERT_TRUE(runUntil([&] { return over(); }, 3));
    EXPECT_TRUE(sound->isPlaying(CharacterSounds::Crash));
    EXPECT_FALSE(sound->isPlaying(CharacterSounds::Stumble));
}

// The later power-ups sound when caught on the track, and the shield again when it breaks on a
// crate instead of the crash.
TEST_F(GameSoundSceneTest, TheShieldAndDoubleDiamondsPlayTheirSounds) {
    using run::PowerupSounds;
    begin();
    launch();
    runFor(0.5);
    for (const char* kind : {"Shield", "DoubleDiamonds"}) {
        SCOPED_TRACE(kind);
        const PowerupSounds heard =
            std::string(kind) == "Shield" ? PowerupSounds::ShieldUp : PowerupSounds::DoubleDiamonds;
        EXPECT_FALSE(sound->isPlaying(heard));
        platform::Node* item = place(kind, 40);
        ASSERT_NE(item, nullptr);
        item->getComponent<run::PowerupScript>()->initPowerupScript();
        EXPECT_TRUE(runUntil([&] { return sound->isPlaying(heard); }, 1));
        runFor(1.0);
    }
    ASSERT_TRUE(powerups->isPowerupActive(run::PowerUps::Shield));
    EXPECT_FALSE(sound->isPlaying(PowerupSounds::ShieldBreak));
    place("Crate", 120);
    EXPECT_TRUE(runUntil([&] { return sound->isPlaying(PowerupSounds::ShieldBreak); }, 3));
    EXPECT_FALSE(over());
    EXPECT_FALSE(sound->isPlaying(CharacterSounds::Crash));
}

// The countdown beeps each of its numbers and says go as the run sets off; the music ducks while
// the pause menu is up (not through the countdown after it) and comes back; the effects are not
// ducked.
TEST_F(GameSoundSceneTest, CountdownBeepsAndThePauseMenuDucksTheMusic) {
    auto& mixer = engine.system<platform::AudioMixer>();
    struct Edges {
        bool was = false;
        int count = 0;
        void see(bool now) {
            count += now && !was;
            was = now;
        }
    } beeps, gos;
    auto countdown = [&] {
        return runUntil(
            [&] {
                beeps.see(sound->isPlaying(run::CountdownSounds::Beep));
                gos.see(sound->isPlaying(run::CountdownSounds::Go));
                return !session->isGamePaused() && !sound->isPlaying(run::CountdownSounds::Go);
            },
            5);
    };
    begin();
    ASSERT_TRUE(countdown());
    EXPECT_EQ(beeps.count, 3);
    EXPECT_EQ(gos.count, 1);
    EXPECT_FALSE(mixer.ducked());

    platform::AudioSource* music = sound->asMusic[0];
    const float volume = music->volume();
    platform::Store::setInt("iPauseStatus", 1);
    ASSERT_TRUE(runUntil([&] { return mixer.musicGain() == platform::AudioMixer::kDuckGain; }, 2));
    EXPECT_TRUE(sound->musicDucked());
    const float at = music->time();
    frame(10);
    EXPECT_GT(music->time(), at);        // quieter, not stopped
    EXPECT_EQ(music->volume(), volume);  // the duck is the bus's, the source keeps its own level
    platform::Store::setInt("iResumeStatus", 1);
    beeps = {};
    gos = {};
    ASSERT_TRUE(runUntil(
        [&] {
            beeps.see(sound->isPlaying(run::CountdownSounds::Beep));
            return mixer.musicGain() == 1.0f;
        },
        2));
    EXPECT_TRUE(session->isGamePaused());  // back up already during the countdown
    ASSERT_TRUE(countdown());
    EXPECT_EQ(beeps.count, 3);
    EXPECT_EQ(gos.count, 1);
}

// In the background the music holds its place, and goes on from there when the game is back.
TEST_F(GameSoundSceneTest, MusicHoldsInTheBackgroundAndResumesWhereItWas) {
    begin();
    launch();
    runFor(0.5);
    platform::AudioSource* music = sound->asMusic[0];
    engine.sendApplicationPause(true);
    const float at = music->time();
    runFor(2.0);
    EXPECT_FLOAT_EQ(music->time(), at);
    EXPECT_TRUE(music->isPlaying());
    engine.sendApplicationPause(false);
    runFor(0.5);
    EXPECT_NEAR(music->time(), at + 0.5f, 0.02f);
}

}  // namespace
}  // namespace gametest
