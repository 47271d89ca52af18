#pragma once
// Decoded sound: interleaved float samples in [-1, 1], mono or stereo, at the clip's own sample
// rate (the mixer converts). Clips are immutable once made and shared between sources.
//
// Loading never throws: a missing, malformed or unsupported file logs
// "AudioClip: [file] what failed" and gives null.
#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class AudioClip {
public:
    // `samples` holds frames × channels values, channel-interleaved. Channels must be 1 or 2 and
    // the rate positive; otherwise the clip is empty (and says so in the log).
    AudioClip(std::string name, int sampleRate, int channels, std::vector<float> samples);

    // By extension: ".wav" (PCM 16-bit or float 32-bit), ".ogg" (Vorbis).
    static std::shared_ptr<AudioClip> load(const std::filesystem::path& file);
    static std::shared_ptr<AudioClip> loadWav(const std::filesystem::path& file);
    static std::shared_ptr<AudioClip> loadOgg(const std::filesystem::path& file);
    // WAV bytes already in memory; `label` names them in messages, `name` (default: the label)
    // becomes the clip's name.
    static std::shared_ptr<AudioClip> decodeWav(const std::vector<unsigned char>& bytes, const std::string& label,
                                                const std::string& name = {});

    // A generated tone, for placeholders, tools and tests.
    static std::shared_ptr<AudioClip> sine(std::string name, float frequency, float seconds, int sampleRate = 48000,
                                           float amplitude = 1.0f, int channels = 1);

    // Files give their stem ("footsteps" for "audio/footsteps.ogg").
    const std::string& name() const { return name_; }
    int sampleRate() const { return sampleRate_; }
    int channels() const { return channels_; }
    size_t frames() const { return frames_; }
    // Seconds at pitch 1.
    float length() const { return sampleRate_ > 0 ? static_cast<float>(frames_) / sampleRate_ : 0.0f; }
    bool empty() const { return frames_ == 0; }
    const std::vector<float>& samples() const { return samples_; }

private:
    std::string name_;
    int sampleRate_ = 0;
    int channels_ = 0;
    size_t frames_ = 0;
    std::vector<float> samples_;
};

}  // namespace platform
