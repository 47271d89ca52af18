#include "run/SoundManager.h"

#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Node.h"
#include "platform/store/Store.h"
#include "run/ControllerScript.h"
#include "run/InGameScript.h"
#include "session/StatusKeys.h"

namespace run {

namespace key = session::key;

using platform::AudioSource;
using platform::Store;

namespace {

// Null for an index outside the group. The sign is tested before the cast, because -1 as size_t
// would become a huge index; the callers here all accept null.
AudioSource* entry(const std::vector<AudioSource*>& group, int index) {
    return index >= 0 && static_cast<size_t>(index) < group.size() ? group[static_cast<size_t>(index)] : nullptr;
}

// Restarts a source from the beginning, if sound is on.
void restart(AudioSource* s, bool enabled) {
    if (s && enabled) s->play();
}

// Takes no notice of the sound switch, so a sound begun earlier can be ended after sound is turned
// off.
void stopSource(AudioSource* s) {
    if (s) s->stop();
}

// A missing source counts as not playing.
bool playing(AudioSource* s) { return s && s->isPlaying(); }

// Entries of the effect groups that stopAllSounds covers: one per enumeration member.
constexpr int kCharacterSoundCount = 8;
constexpr int kPowerupSoundCount = 5;
constexpr int kMenuSoundCount = 1;
constexpr int kEnemySoundCount = 2;
constexpr int kCountdownSoundCount = 2;

// Puts every source of a group that has a node of its own (not the manager's) at `where`.
void place(const std::vector<AudioSource*>& group, const platform::Node* self, const platform::Vector3& where) {
    // Sources side by side on one node (all the runner's are) move it once.
    const platform::Node* last = nullptr;
    for (AudioSource* s : group)
        if (s && s->node() != self && s->node() != last) {
            s->node()->setPosition(where);
            last = s->node();
        }
}

}  // namespace

void SoundManager::start() {
    if (platform::Node* player = node()->engine()->find("Player")) {
        hControllerScript = player->getComponent<ControllerScript>();
        hInGameScript = player->getComponent<InGameScript>();
    }
    if (!hControllerScript) platform::Log::error("SoundManager: no ControllerScript on \"Player\"");
    if (!hInGameScript) platform::Log::error("SoundManager: no InGameScript on \"Player\"");
    tPlayer = node()->engine()->find("Player");
    tEnemy = node()->engine()->find("Enemy");

    stopAllSounds();
    if (AudioSource* music = entry(asMusic, 0)) {
        music->play();
        applyMusicMute();
    } else {
        platform::Log::error("SoundManager: no music source");
    }
    startRoutine(footstepProbe());
}

// Once per frame, at its very end: whether the runner stands on the ground, for the next
// frame's footstep loop.
platform::Routine SoundManager::footstepProbe() {
    for (;;) {
        co_await platform::EndOfFrame{};
        bPlayFootsteps = hControllerScript && !hControllerScript->isInAir();
    }
}

void SoundManager::applyMusicMute() {
    if (AudioSource* music = entry(asMusic, 0)) music->setMute(Store::getInt(key::isMusicPause, 0) == 1);
}

void SoundManager::followSources() {
    if (tPlayer) place(asCharacterSounds, node(), tPlayer->position());
    if (tEnemy) place(asEnemySounds, node(), tEnemy->position());
}

// The session's countdown, as it goes: a beep for each number shown (3, 2, 1) and "go" when the
// run sets off. Read from the session each frame; nothing else needs to call for it.
void SoundManager::countdownStep() {
    if (!hInGameScript) return;
    using session::ResumeStatus;
    const ResumeStatus status = hInGameScript->iResumeStatus;
    if (status == ResumeStatus::CountingDown) {
        const int shown =
            static_cast<int>(4.0f - (static_cast<float>(platform::Time::time()) - hInGameScript->fResumeStartTime));
        if (shown >= 1 && shown <= 3 && shown != iLastCountdown) {
            iLastCountdown = shown;
            playSound(CountdownSounds::Beep);
        }
    } else if (iLastResumeStatus == ResumeStatus::CountingDown && status == ResumeStatus::Idle) {
        playSound(CountdownSounds::Go);
    }
    if (status != ResumeStatus::CountingDown) iLastCountdown = 0;
    iLastResumeStatus = status;
}

void SoundManager::onDestroy() {
    if (bMusicDucked) node()->engine()->system<platform::AudioMixer>().setDucked(platform::DuckReason::Menu, false);
}

void SoundManager::update() {
    applyMusicMute();
    followSources();
    countdownStep();
    // The pause menu (with its exit dialog and store) is up: paused, and no countdown yet.
    const bool duck = hInGameScript && hInGameScript->iPauseStatus == session::PauseStatus::Paused &&
                      hInGameScript->iResumeStatus == session::ResumeStatus::Idle;
    if (duck != bMusicDucked) {
        bMusicDucked = duck;
        node()->engine()->system<platform::AudioMixer>().setDucked(platform::DuckReason::Menu, duck);
    }
    bSoundEnabled = Store::getInt(key::isSoundPause, 0) != 1;
    if (hInGameScript && hInGameScript->isGamePaused()) stopSound(CharacterSounds::Footsteps);

    AudioSource* steps = entry(asCharacterSounds, static_cast<int>(CharacterSounds::Footsteps));
    if (bPlayFootsteps) {
        // Pitch 1 at 3 units per fixed step, in proportion to the runner's speed.
        if (steps && hControllerScript) steps->setPitch(hControllerScript->getCurrentForwardSpeed() / 3.0f);
        if (!bFootstepsPlaying) {
            restart(steps, bSoundEnabled);
            // Marked also with sound off: switching sound on does not start the loop by itself.
            bFootstepsPlaying = true;
        }
    } else if (bFootstepsPlaying) {
        if (bSoundEnabled) stopSource(steps);
        bFootstepsPlaying = false;
    }
}

void SoundManager::playSound(CharacterSounds e) {
    restart(entry(asCharacterSounds, static_cast<int>(e)), bSoundEnabled);
}
void SoundManager::playSound(PowerupSounds e) { restart(entry(asPowerupSounds, static_cast<int>(e)), bSoundEnabled); }
void SoundManager::playSound(MenuSounds e) { restart(entry(asMenuSounds, static_cast<int>(e)), bSoundEnabled); }
void SoundManager::playSound(EnemySounds e) {
    AudioSource* s = entry(asEnemySounds, static_cast<int>(e));
    // A request during playback is dropped, so asking again in each frame does not cut the sound
    // short.
    if (s && bSoundEnabled && !s->isPlaying()) s->play();
}

void SoundManager::playSound(CountdownSounds e) {
    restart(entry(asCountdownSounds, static_cast<int>(e)), bSoundEnabled);
}
void SoundManager::playSoundAt(PowerupSounds e, const platform::Vector3& where) {
    AudioSource* s = entry(asPowerupSounds, static_cast<int>(e));
    if (s && s->node() != node()) s->node()->setPosition(where);
    restart(s, bSoundEnabled);
}

void SoundManager::stopSound(CharacterSounds e) { stopSource(entry(asCharacterSounds, static_cast<int>(e))); }
void SoundManager::stopSound(PowerupSounds e) { stopSource(entry(asPowerupSounds, static_cast<int>(e))); }
void SoundManager::stopSound(MenuSounds e) { stopSource(entry(asMenuSounds, static_cast<int>(e))); }
void SoundManager::stopSound(EnemySounds e) { stopSource(entry(asEnemySounds, static_cast<int>(e))); }
void SoundManager::stopSound(CountdownSounds e) { stopSource(entry(asCountdownSounds, static_cast<int>(e))); }

bool SoundManager::isPlaying(CharacterSounds e) const { return playing(entry(asCharacterSounds, static_cast<int>(e))); }
bool SoundManager::isPlaying(PowerupSounds e) const { return playing(entry(asPowerupSounds, static_cast<int>(e))); }
bool SoundManager::isPlaying(MenuSounds e) const { return playing(entry(asMenuSounds, static_cast<int>(e))); }
bool SoundManager::isPlaying(EnemySounds e) const { return playing(entry(asEnemySounds, static_cast<int>(e))); }
bool SoundManager::isPlaying(CountdownSounds e) const { return playing(entry(asCountdownSounds, static_cast<int>(e))); }

void SoundManager::stopAllSounds() {
    for (int i = 0; i < kCharacterSoundCount; ++i) stopSource(entry(asCharacterSounds, i));
    for (int i = 0; i < kPowerupSoundCount; ++i) stopSource(entry(asPowerupSounds, i));
    for (int i = 0; i < kMenuSoundCount; ++i) stopSource(entry(asMenuSounds, i));
    for (int i = 0; i < kEnemySoundCount; ++i) stopSource(entry(asEnemySounds, i));
    for (int i = 0; i < kCountdownSoundCount; ++i) stopSource(entry(asCountdownSounds, i));
    bFootstepsPlaying = false;
}

}  // namespace run
