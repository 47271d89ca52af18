#include "platform/audio/SdlAudioDevice.h"

#include <SDL.h>

#include "platform/audio/AudioRenderer.h"
#include "platform/core/Log.h"

namespace platform {

namespace {

// SDL's thread: the renderer takes in the main thread's latest commands and mixes the buffer.
void SDLCALL pull(void* userdata, Uint8* stream, int len) {
    auto* renderer = static_cast<AudioRenderer*>(userdata);
    const size_t frames = static_cast<size_t>(len) / (sizeof(float) * 2);
    renderer->render(reinterpret_cast<float*>(stream), frames);
}

}  // namespace

SdlAudioDevice::SdlAudioDevice(std::string deviceName, int sampleRate, int bufferFrames)
    : name_(std::move(deviceName)),
      rate_(sampleRate > 0 ? sampleRate : 48000),
      buffer_(bufferFrames > 0 ? bufferFrames : bufferFramesFor(rate_)) {}

SdlAudioDevice::~SdlAudioDevice() { close(); }

int SdlAudioDevice::bufferFramesFor(int sampleRate) {
#ifdef __ANDROID__
    constexpr double kPeriod = 0.010;
#else
    constexpr double kPeriod = 0.020;
#endif
    const double want = kPeriod * (sampleRate > 0 ? sampleRate : 48000);
    int frames = 256;
    while (frames * 1.5 < want) frames *= 2;
    return frames;
}

bool SdlAudioDevice::open(AudioRenderer& renderer) {
    close();
    lost_ = false;
    forceLost_ = false;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::warning(std::string("Audio: no sound device, playing in silence: ") + SDL_GetError());
        return true;  // not audible: see audible()
    }
    subsystem_ = true;
    SDL_AudioSpec want{}, have{};
    want.freq = rate_;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = static_cast<Uint16>(buffer_);
    want.callback = pull;
    want.userdata = &renderer;
    // SDL converts channel count and sample format for us; the rate and the buffer size may
    // follow the device. The device opens paused: no callback before the renderer has the rate.
    device_ = SDL_OpenAudioDevice(name_.empty() ? nullptr : name_.c_str(), 0, &want, &have,
                                  SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
    if (device_ == 0) {
        Log::warning("Audio: cannot open " + (name_.empty() ? std::string("the default device") : "'" + name_ + "'") +
                     ", playing in silence: " + SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        subsystem_ = false;
        return true;  // not audible
    }
    rate_ = have.freq;
    buffer_ = have.samples;
    renderer.reset(rate_);
    Log::info(std::string("Audio: ") + SDL_GetCurrentAudioDriver() + " at " + std::to_string(rate_) + " Hz, " +
              std::to_string(buffer_) + " frames a buffer");
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

void SdlAudioDevice::close() {
    if (device_ != 0) {
        // Waits for a running callback to finish, so the renderer may go after this.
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

bool SdlAudioDevice::audible() {
    checkDevice();
    return device_ != 0;
}

}  // namespace platform
