#include "platform/audio/SdlAudioDevice.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

#include "platform/audio/AudioRing.h"
#include "platform/core/Log.h"

namespace platform {

namespace {

// SDL's thread: copy what the mixer left in the ring, silence for the rest. Nothing else.
void SDLCALL pull(void* userdata, Uint8* stream, int len) {
    auto* ring = static_cast<AudioRing*>(userdata);
    const size_t frames = static_cast<size_t>(len) / (sizeof(float) * AudioRing::kChannels);
    auto* out = reinterpret_cast<float*>(stream);
    size_t got = ring->read(out, frames);
    if (got < frames)
        std::memset(out + got * AudioRing::kChannels, 0, (frames - got) * AudioRing::kChannels * sizeof(float));
}

}  // namespace

SdlAudioDevice::SdlAudioDevice(std::string deviceName, int sampleRate)
    : name_(std::move(deviceName)), rate_(sampleRate > 0 ? sampleRate : 48000), fallback_(rate_) {}

SdlAudioDevice::~SdlAudioDevice() { close(); }

bool SdlAudioDevice::open(AudioRing& ring) {
    close();
    lost_ = false;
    forceLost_ = false;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::warning(std::string("Audio: no sound device, playing in silence: ") + SDL_GetError());
        return true;  // as the null device: see framesToRender
    }
    subsystem_ = true;
    SDL_AudioSpec want{}, have{};
    want.freq = rate_;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 512;
    want.callback = pull;
    want.userdata = &ring;
    // SDL converts channel count and sample format for us; only the rate may follow the device.
    device_ =
        SDL_OpenAudioDevice(name_.empty() ? nullptr : name_.c_str(), 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (device_ == 0) {
        Log::warning("Audio: cannot open " + (name_.empty() ? std::string("the default device") : "'" + name_ + "'") +
                     ", playing in silence: " + SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        subsystem_ = false;
        return true;  // as the null device: see framesToRender
    }
    rate_ = have.freq;
    fallback_ = NullAudioDevice(rate_);
    // About 50 ms queued, and never less than two callbacks' worth, so a frame that comes late
    // does not starve the callback.
    target_ = std::max<size_t>(static_cast<size_t>(have.samples) * 2, static_cast<size_t>(rate_) / 20);
    target_ = std::min(target_, ring.capacity() - 1024);
    Log::info(std::string("Audio: ") + SDL_GetCurrentAudioDriver() + " at " + std::to_string(rate_) + " Hz");
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

void SdlAudioDevice::close() {
    if (device_ != 0) {
        // Waits for a running callback to finish, so the ring may go after this.
        SDL_CloseAudioDevice(device_);
        device_ = 0;
    }
    if (subsystem_) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        subsystem_ = false;
    }
}

void SdlAudioDevice::checkDevice() {
    if (lost_ || device_ == 0) return;
    if (forceLost_ || SDL_GetAudioDeviceStatus(device_) == SDL_AUDIO_STOPPED) {
        lost_ = true;
        Log::warning("Audio: the sound device was lost; playing on in silence");
        SDL_CloseAudioDevice(device_);
        device_ = 0;
    }
}

size_t SdlAudioDevice::framesToRender(double seconds, const AudioRing& ring) {
    checkDevice();
    if (device_ == 0) return fallback_.framesToRender(seconds, ring);
    size_t have = ring.available();
    return have >= target_ ? 0 : target_ - have;
}

void SdlAudioDevice::blockWritten(AudioRing& ring) {
    if (device_ == 0) fallback_.blockWritten(ring);
}

}  // namespace platform
