/*
 * Passes the static listener calls on to the current engine's mixer, which holds the volume and
 * pause state; with no current engine, reads give full volume and not paused, and writes do
 * nothing.
 */
#include "platform/audio/AudioListener.h"

#include "platform/audio/AudioMixer.h"
#include "platform/scene/Engine.h"

namespace platform {

namespace {
AudioMixer* mixer() {
    Engine* e = Engine::current();
    return e ? &e->system<AudioMixer>() : nullptr;
}
}  // namespace

float AudioListener::volume() {
    AudioMixer* m = mixer();
    return m ? m->masterVolume() : 1.0f;
}

void AudioListener::setVolume(float volume) {
    if (AudioMixer* m = mixer()) m->setMasterVolume(volume);
}

bool AudioListener::pause() {
    AudioMixer* m = mixer();
    return m && m->paused();
}

void AudioListener::setPause(bool paused) {
    if (AudioMixer* m = mixer()) m->setPaused(paused);
}

}  // namespace platform
