#pragma once
// The game scene's sounds, on "SoundManager": music and the effects of the runner, the pickups
// and the enemy, asked for by enumeration value. It keeps the footstep loop going while the
// runner is on the ground, pitched to its speed, and applies the sound and music switches
// ("isSoundPause", "isMusicPause"; 1 means off), read every frame.
//
// The runner's and the enemy's sources sit on nodes of their own that follow them, so the mixer
// pans them by where they are seen from the camera; a pickup's sound is placed where it was
// caught. The countdown before a run (and after a pause or a revive) beeps each number and
// sounds "go" at the launch; the music ducks while the pause menu is up.
#include <vector>

#include "platform/core/Math.h"

#include "platform/scene/Script.h"

namespace platform {
class AudioSource;
class Node;
}  // namespace platform

namespace session {
enum class ResumeStatus : int;
}

namespace run {

class InGameScript;
class ControllerScript;

// Each value indexes the audio-source array of its group.
enum class CharacterSounds : int {
    Footsteps = 0,
    JumpLand = 1,
    Jump = 2,
    Slide = 3,
    Stumble = 4,
    Crash = 5,
    Fall = 6,
    Revive = 7,
};
enum class PowerupSounds : int {
    CurrencyCollection = 0,
    PowerupCollection = 1,
    ShieldUp = 2,
    ShieldBreak = 3,
    DoubleDiamonds = 4,
};
enum class MenuSounds : int { ButtonTap = 0 };
enum class EnemySounds : int { TiresSqueal = 0, Siren = 1 };
enum class CountdownSounds : int { Beep = 0, Go = 1 };

class SoundManager : public platform::Script {
public:
    // Raw: sources on this node's children, which go with the game scene.
    std::vector<platform::AudioSource*> asCharacterSounds;
    std::vector<platform::AudioSource*> asPowerupSounds;
    std::vector<platform::AudioSource*> asMenuSounds;
    std::vector<platform::AudioSource*> asMusic;
    std::vector<platform::AudioSource*> asEnemySounds;
    std::vector<platform::AudioSource*> asCountdownSounds;
    bool bSoundEnabled = true;
    // Raw: peers in the game scene, looked up at start; they go with the scene, never during a run.
    InGameScript* hInGameScript = nullptr;
    ControllerScript* hControllerScript = nullptr;
    bool bPlayFootsteps = false;
    bool bFootstepsPlaying = false;

    void start() override;
    void update() override;

    // Restarts the sound if sound is on.
    void playSound(CharacterSounds e);
    void playSound(PowerupSounds e);
    void playSound(MenuSounds e);
    // Starts the sound if sound is on and it is not already playing.
    void playSound(EnemySounds e);
    void playSound(CountdownSounds e);
    // Restarts the sound where something happened (its source's node moves there first).
    void playSoundAt(PowerupSounds e, const platform::Vector3& where);
    // Stops the sound whatever the switch says.
    void stopSound(CharacterSounds e);
    void stopSound(PowerupSounds e);
    void stopSound(MenuSounds e);
    void stopSound(EnemySounds e);
    void stopSound(CountdownSounds e);
    bool isPlaying(CharacterSounds e) const;
    bool isPlaying(PowerupSounds e) const;
    bool isPlaying(MenuSounds e) const;
    bool isPlaying(EnemySounds e) const;
    bool isPlaying(CountdownSounds e) const;
    // Every effect stops; the music goes on.
    void stopAllSounds();
    bool isSoundEnabled() const { return bSoundEnabled; }
    void toggleSoundEnabled(bool flag) { bSoundEnabled = flag; }

    // Whether the music is ducked now (the pause menu is up).
    bool musicDucked() const { return bMusicDucked; }

private:
    platform::Routine footstepProbe();
    void applyMusicMute();
    void followSources();
    void countdownStep();
    void onDestroy() override;

    platform::Node* tPlayer = nullptr;
    platform::Node* tEnemy = nullptr;
    int iLastCountdown = 0;                     // the number last beeped (0: none)
    session::ResumeStatus iLastResumeStatus{};  // a frame ago (Idle at first)
    bool bMusicDucked = false;
};

}  // namespace run
