#pragma once
// The game scene's sounds, on "SoundManager": music and the effects of the runner, the pickups
// and the enemy, asked for by enumeration value. It keeps the footstep loop going while the
// runner is on the ground, pitched to its speed, and applies the sound and music switches
// ("isSoundPause", "isMusicPause"; 1 means off), read every frame.
#include <vector>

#include "platform/scene/Script.h"

namespace platform {
class AudioSource;
}

namespace run {

class InGameScript;
class ControllerScript;

// Each value indexes the audio-source array of its group.
enum class CharacterSounds : int { Footsteps = 0, JumpLand = 1 };
enum class PowerupSounds : int { CurrencyCollection = 0, PowerupCollection = 1 };
enum class MenuSounds : int { ButtonTap = 0 };
enum class EnemySounds : int { TiresSqueal = 0, Siren = 1 };

class SoundManager : public platform::Script {
public:
    // Raw: sources on this node's children, which go with the game scene.
    std::vector<platform::AudioSource*> asCharacterSounds;
    std::vector<platform::AudioSource*> asPowerupSounds;
    std::vector<platform::AudioSource*> asMenuSounds;
    std::vector<platform::AudioSource*> asMusic;
    std::vector<platform::AudioSource*> asEnemySounds;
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
    // Stops the sound whatever the switch says.
    void stopSound(CharacterSounds e);
    void stopSound(PowerupSounds e);
    void stopSound(MenuSounds e);
    void stopSound(EnemySounds e);
    bool isPlaying(CharacterSounds e) const;
    bool isPlaying(PowerupSounds e) const;
    bool isPlaying(MenuSounds e) const;
    bool isPlaying(EnemySounds e) const;
    // Every effect stops; the music goes on.
    void stopAllSounds();
    bool isSoundEnabled() const { return bSoundEnabled; }
    void toggleSoundEnabled(bool flag) { bSoundEnabled = flag; }

private:
    platform::Routine footstepProbe();
    void applyMusicMute();
};

}  // namespace run
