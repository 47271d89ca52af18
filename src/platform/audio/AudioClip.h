#pragma once
// Sound: interleaved float samples in [-1, 1], mono or stereo, at the clip's own sample rate (the
// mixer converts). Clips are immutable once made and shared between sources.
//
// What is kept in memory follows the file: 16-bit PCM stays 16-bit (pcm16(); the mix converts
// each sample as decoding to float would, so it sounds the same at half the memory), and a long
// Ogg clip (music) is kept as its encoded bytes, a tenth of the size or less, and decoded a block
// at a time while it plays (streamed(); see AudioStream.h). samples() holds floats only for the
// other clips; sample() reads any but a streamed one.
//
// Loading never throws: a missing, malformed or unsupported file logs
// "AudioClip: [file] what failed" and gives null.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// What loading keeps: Auto streams Ogg clips longer than AudioClip::kStreamSeconds and keeps
// 16-bit PCM as it is; Decoded gives float samples() always.
enum class AudioKeep : uint8_t { Auto, Decoded, Encoded };

class AudioClip {
public:
    static constexpr float kStreamSeconds = 10.0f;

    // `samples` holds frames × channels values, channel-interleaved. Channels must be 1 or 2 and
    // the rate positive; otherwise the clip is empty (and says so in the log).
    AudioClip(std::string name, int sampleRate, int channels, std::vector<float> samples);
    // 16-bit PCM, channel-interleaved.
    AudioClip(std::string name, int sampleRate, int channels, std::vector<int16_t> pcm16);
    // A streamed clip: `frames` frames of Ogg Vorbis in `encoded`.
    AudioClip(std::string name, int sampleRate, int channels, size_t frames, std::vector<unsigned char> encoded);

    // By extension: ".wav" (PCM 16-bit or float 32-bit), ".ogg" (Vorbis). Tools that read the
    // samples ask for them Decoded.
    static std::shared_ptr<AudioClip> load(const std::filesystem::path& file, AudioKeep keep = AudioKeep::Auto);
    static std::shared_ptr<AudioClip> loadWav(const std::filesystem::path& file, AudioKeep keep = AudioKeep::Auto);
    static std::shared_ptr<AudioClip> loadOgg(const std::filesystem::path& file, AudioKeep keep = AudioKeep::Auto);
    // WAV bytes already in memory; `label` names them in messages, `name` (default: the label)
    // becomes the clip's name.
    static std::shared_ptr<AudioClip> decodeWav(const std::vector<unsigned char>& bytes, const std::string& label,
                                                const std::string& name = {}, AudioKeep keep = AudioKeep::Auto);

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
    const std::vector<int16_t>& pcm16() const { return pcm16_; }
    // Interleaved sample `index` as a float in [-1, 1] (0 for a streamed clip).
    float sample(size_t index) const {
        if (!pcm16_.empty()) return fromPcm16(pcm16_[index]);
        return index < samples_.size() ? samples_[index] : 0.0f;
    }
    static float fromPcm16(int16_t v) { return static_cast<float>(v) / 32768.0f; }
    bool streamed() const { return !encoded_.empty(); }
    const std::vector<unsigned char>& encoded() const { return encoded_; }
    // What the clip holds in memory.
    size_t bytes() const { return samples_.size() * sizeof(float) + pcm16_.size() * sizeof(int16_t) + encoded_.size(); }

private:
    // Keeps the format if the mixer plays it (and there is something to play); logs otherwise.
    bool takeFormat(int sampleRate, int channels, bool hasData);

    std::string name_;
    int sampleRate_ = 0;
    int channels_ = 0;
    size_t frames_ = 0;
    std::vector<float> samples_;
    std::vector<int16_t> pcm16_;
    std::vector<unsigned char> encoded_;
};

}  // namespace platform
