// Sound switches, play and stop rules per group, the footstep loop and its pitch.
#include <gtest/gtest.h>

#include "WorldFixture.h"
#include "session/StatusKeys.h"

namespace run::test {
namespace {

using platform::AudioSource;
using platform::Store;

// Checks which sounds start, stop or go on as the sound and music switches, the runner and the
// freeze change. The switches are numbers in the Store that the manager reads as frames run, so
// tests write them and step a frame before looking. Effects go through playSound and stopSound by
// group, while the music keeps playing and is muted instead. The footstep loop follows the runner:
// bFootstepsPlaying remembers that it was started, and it can differ from what the source is
// really doing. A test for sources the manager lacks builds it by hand, without this fixture.
struct SoundWorld : World {
    explicit SoundWorld(bool withRunner = true) {
        if (withRunner) withPlayer();
        withSound();
    }
    AudioSource* footsteps() const { return sound->asCharacterSounds[0]; }
    AudioSource* music() const { return sound->asMusic[0]; }
    // A frame in which the runner's state is `inAir`, and the one after that reads it.
    void runnerFrame(bool inAir) {
        controller->bInAir = inAir;
        frames(2);
    }
};

TEST(SoundManager, StartStopsEffectsAndPlaysTheMusic) {
    for (int musicOff : {0, 1}) {
        SCOPED_TRACE(musicOff);
        SoundWorld w;
        Store::setInt(session::key::isMusicPause, musicOff);
        w.sound->asEnemySounds[1]->play();
        w.frames(1);
        EXPECT_FALSE(w.sound->isPlaying(EnemySounds::Siren));
        EXPECT_TRUE(w.music()->isPlaying());
        EXPECT_EQ(w.music()->mute(), musicOff == 1);
    }
}

TEST(SoundManager, EffectsStartOnlyWithSoundOn) {
    struct Case {
        int isSoundPause;
        bool plays;
    };
    for (const Case& c : {Case{0, true}, Case{1, false}, Case{2, true}}) {
        SCOPED_TRACE(c.isSoundPause);
        SoundWorld w;
        w.startUnfrozen();
        Store::setInt(session::key::isSoundPause, c.isSoundPause);
        w.frames(1);
        EXPECT_EQ(w.sound->isSoundEnabled(), c.plays);
        w.sound->playSound(CharacterSounds::JumpLand);
        w.sound->playSound(PowerupSounds::CurrencyCollection);
        w.sound->playSound(MenuSounds::ButtonTap);
        w.sound->playSound(EnemySounds::Siren);
        EXPECT_EQ(w.sound->isPlaying(CharacterSounds::JumpLand), c.plays);
        EXPECT_EQ(w.sound->isPlaying(PowerupSounds::CurrencyCollection), c.plays);
        EXPECT_EQ(w.sound->isPlaying(MenuSounds::ButtonTap), c.plays);
        EXPECT_EQ(w.sound->isPlaying(EnemySounds::Siren), c.plays);
        // Stopping works whatever the switch says; switching off does not stop what plays.
        w.sound->asPowerupSounds[1]->play();
        w.sound->stopSound(PowerupSounds::PowerupCollection);
        EXPECT_FALSE(w.sound->isPlaying(PowerupSounds::PowerupCollection));
    }
}

TEST(SoundManager, EnemySoundsAreNotRestartedButOthersAre) {
    SoundWorld w;
    w.startUnfrozen();
    w.sound->playSound(EnemySounds::Siren);
    w.sound->playSound(PowerupSounds::CurrencyCollection);
    w.frames(30);
    const float sirenAt = w.sound->asEnemySounds[1]->time();
    // Both sounds must have moved on from 0, or a restart could not be told from no restart.
    ASSERT_GT(sirenAt, 0.1f);
    ASSERT_GT(w.sound->asPowerupSounds[0]->time(), 0.1f);
    w.sound->playSound(EnemySounds::Siren);
    w.sound->playSound(PowerupSounds::CurrencyCollection);
    // No frame runs between the second playSound and these checks, so a changed time can come from
    // a restart alone. The siren keeps its place, while the pickup sound is back at 0.
    EXPECT_FLOAT_EQ(w.sound->asEnemySounds[1]->time(), sirenAt);
    EXPECT_FLOAT_EQ(w.sound->asPowerupSounds[0]->time(), 0);
}

TEST(SoundManager, StopAllSoundsLeavesTheMusic) {
    SoundWorld w;
    w.startUnfrozen();
    for (auto* group :
         {&w.sound->asCharacterSounds, &w.sound->asPowerupSounds, &w.sound->asMenuSounds, &w.sound->asEnemySounds})
        for (AudioSource* s : *group) s->play();
    // Set by hand because playing the source directly does not set it. stopAllSounds has to clear
    // it, since a flag left on would keep the next landing from starting the loop.
    w.sound->bFootstepsPlaying = true;
    w.sound->stopAllSounds();
    for (auto* group :
         {&w.sound->asCharacterSounds, &w.sound->asPowerupSounds, &w.sound->asMenuSounds, &w.sound->asEnemySounds})
        for (AudioSource* s : *group) EXPECT_FALSE(s->isPlaying());
    EXPECT_FALSE(w.sound->bFootstepsPlaying);
    EXPECT_TRUE(w.music()->isPlaying());
}

TEST(SoundManager, MusicSwitchMutesWithinAFrameAndKeepsThePosition) {
    SoundWorld w;
    w.startUnfrozen();
    w.frames(20);
    Store::setInt(session::key::isMusicPause, 1);
    w.frames(1);
    EXPECT_TRUE(w.music()->mute());
    EXPECT_TRUE(w.music()->isPlaying());
    const float at = w.music()->time();
    w.frames(20);
    Store::setInt(session::key::isMusicPause, 0);
    w.frames(1);
    EXPECT_FALSE(w.music()->mute());
    EXPECT_GT(w.music()->time(), at);
}

TEST(SoundManager, FootstepPitchFollowsTheForwardSpeed) {
    struct Case {
        float speed;  // distance per fixed step
        float pitch;
    };
    // The pitch is the speed divided by 3, so 3 plays at normal pitch and 4.2 gives 1.4.
    for (const Case& c : {Case{3, 1}, Case{1.5f, 0.5f}, Case{6, 2}, Case{4.2f, 1.4f}}) {
        SCOPED_TRACE(c.speed);
        SoundWorld w;
        w.startUnfrozen();
        w.controller->fCurrentForwardSpeed = c.speed;
        w.runnerFrame(false);
        EXPECT_NEAR(w.footsteps()->pitch(), c.pitch, 1e-5f);
        EXPECT_TRUE(w.footsteps()->isPlaying());
    }
}

TEST(SoundManager, FootstepsStopInTheAirAndRestartOnLanding) {
    SoundWorld w;
    w.startUnfrozen();
    w.runnerFrame(false);
    ASSERT_TRUE(w.footsteps()->isPlaying());
    w.runnerFrame(true);
    // Take-off stops the source and clears the flag; the landing below needs the cleared flag to
    // start the loop again.
    EXPECT_FALSE(w.footsteps()->isPlaying());
    EXPECT_FALSE(w.sound->bFootstepsPlaying);
    w.runnerFrame(false);
    EXPECT_TRUE(w.footsteps()->isPlaying());
    EXPECT_TRUE(w.sound->bFootstepsPlaying);
}

TEST(SoundManager, LandingWithSoundOffMarksTheLoopAsRunning) {
    SoundWorld w;
    w.startUnfrozen();
    Store::setInt(session::key::isSoundPause, 1);
    w.runnerFrame(true);
    w.runnerFrame(false);
    EXPECT_FALSE(w.footsteps()->isPlaying());
    EXPECT_TRUE(w.sound->bFootstepsPlaying);
    // Sound on again: no footsteps until the next take-off and landing.
    Store::setInt(session::key::isSoundPause, 0);
    w.runnerFrame(false);
    EXPECT_FALSE(w.footsteps()->isPlaying());
    w.runnerFrame(true);
    w.runnerFrame(false);
    EXPECT_TRUE(w.footsteps()->isPlaying());
}

TEST(SoundManager, FrozenRunStopsTheFootstepsWithoutRestartingThem) {
    SoundWorld w;
    w.startUnfrozen();
    w.runnerFrame(false);
    w.inGame->bGamePaused = true;
    w.frames(3);
    EXPECT_FALSE(w.footsteps()->isPlaying());
    // The freeze stops the source but leaves the flag on, so the manager takes the loop as running
    // and does not start it once the run goes on.
    EXPECT_TRUE(w.sound->bFootstepsPlaying);
    w.inGame->bGamePaused = false;
    w.frames(3);
    EXPECT_FALSE(w.footsteps()->isPlaying());  // the runner's next launch starts them
}

TEST(SoundManager, MissingSourcesAndRunnerAreHarmless) {
    World w;
    // Built without withSound, so the manager has no sources and no runner. Playing, stopping and
    // asking must get past the empty groups, and isPlaying answers false.
    w.soundNode = w.engine.createNode("SoundManager");
    w.sound = w.soundNode->addComponent<SoundManager>();
    w.frames(3);
    w.sound->playSound(CharacterSounds::Footsteps);
    w.sound->playSound(EnemySounds::TiresSqueal);
    w.sound->stopSound(MenuSounds::ButtonTap);
    w.sound->stopAllSounds();
    EXPECT_FALSE(w.sound->isPlaying(PowerupSounds::CurrencyCollection));
    EXPECT_FALSE(w.sound->bPlayFootsteps);
    EXPECT_TRUE(w.log.contains("SoundManager: no ControllerScript on \"Player\""));
}

}  // namespace
}  // namespace run::test
