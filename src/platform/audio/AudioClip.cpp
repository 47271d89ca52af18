/*
 * Builds clips from samples in memory, from sound files or from a generated tone. Each constructor
 * passes its format through takeFormat first, then fills just one of the three stores (floats,
 * 16-bit PCM or encoded bytes), and the header's accessors tell the kinds apart by which store is
 * non-empty. load() picks a loader by file extension, and loadWav reads the whole file before
 * handing the bytes to decodeWav.
 */
#include "platform/audio/AudioClip.h"

#include <algorithm>
#include <cmath>

#include "platform/core/FileBytes.h"
#include "platform/core/Log.h"
#include "platform/core/Math.h"

namespace platform {

namespace {

// The cast to unsigned char matters: std::tolower is undefined for negative values, which a plain
// char can hold for non-ASCII bytes.
std::string lowerExtension(const std::filesystem::path& file) {
    std::string ext = file.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext;
}

}  // namespace

// On refusal the rate and channel count stay 0, so the clip reads as empty and length() gives 0
// instead of dividing by zero.
bool AudioClip::takeFormat(int sampleRate, int channels, bool hasData) {
    if ((channels != 1 && channels != 2) || sampleRate <= 0 || !hasData) {
        Log::error("AudioClip: [" + name_ + "] unsupported format: " + std::to_string(channels) + " channels at " +
                   std::to_string(sampleRate) + " Hz");
        return false;
    }
    sampleRate_ = sampleRate;
    channels_ = channels;
    return true;
}

AudioClip::AudioClip(std::string name, int sampleRate, int channels, std::vector<float> samples)
    : name_(std::move(name)) {
    // Must come before the division below, which would otherwise divide by zero for a clip of 0
    // channels.
    if (!takeFormat(sampleRate, channels, true)) return;
    frames_ = samples.size() / static_cast<size_t>(channels);
    // Five stereo samples make 5 / 2 = 2 frames, so the vector is cut to 4.
    samples.resize(frames_ * static_cast<size_t>(channels));  // drops a partial last frame
    samples_ = std::move(samples);
}

AudioClip::AudioClip(std::string name, int sampleRate, int channels, std::vector<int16_t> pcm16)
    : name_(std::move(name)) {
    if (!takeFormat(sampleRate, channels, true)) return;
    frames_ = pcm16.size() / static_cast<size_t>(channels);
    pcm16.resize(frames_ * static_cast<size_t>(channels));  // drops a partial last frame
    pcm16_ = std::move(pcm16);
}

AudioClip::AudioClip(std::string name, int sampleRate, int channels, size_t frames, std::vector<unsigned char> encoded)
    : name_(std::move(name)) {
    // Empty data is refused here, unlike in the other constructors, because streamed() recognises
    // such a clip by its non-empty bytes.
    if (!takeFormat(sampleRate, channels, !encoded.empty())) return;
    // The count comes from the caller, since nothing is decoded here that could give it.
    frames_ = frames;
    encoded_ = std::move(encoded);
}

std::shared_ptr<AudioClip> AudioClip::load(const std::filesystem::path& file, AudioKeep keep) {
    std::string ext = lowerExtension(file);
    if (ext == ".wav") return loadWav(file, keep);
    if (ext == ".ogg") return loadOgg(file, keep);
    Log::error("AudioClip: [" + file.string() + "] unknown audio file type \"" + ext + "\"");
    return nullptr;
}

std::shared_ptr<AudioClip> AudioClip::loadWav(const std::filesystem::path& file, AudioKeep keep) {
    std::vector<unsigned char> bytes;
    if (!readFileBytes(file, bytes)) {
        Log::error("AudioClip: [" + file.string() + "] " + (bytes.empty() ? "cannot open file" : "read failed"));
        return nullptr;
    }
    // The full path names the file in messages, while the stem becomes the clip's name.
    return decodeWav(bytes, file.string(), file.stem().string(), keep);
}

std::shared_ptr<AudioClip> AudioClip::sine(std::string name, float frequency, float seconds, int sampleRate,
                                           float amplitude, int channels) {
    // Half a second at 48000 Hz gives 24000 frames. A rate or length that is not positive gives 0,
    // which keeps a negative number from turning into a huge size_t.
    size_t frames = sampleRate > 0 && seconds > 0 ? static_cast<size_t>(std::lround(seconds * sampleRate)) : 0;
    // Any count but 2 becomes mono, so only a bad rate can make the constructor refuse the format.
    int ch = channels == 2 ? 2 : 1;
    std::vector<float> s(frames * static_cast<size_t>(ch));
    for (size_t i = 0; i < frames; ++i) {
        float v = amplitude * std::sin(2.0f * kPi * frequency * static_cast<float>(i) / static_cast<float>(sampleRate));
        // Every channel gets the same value, so a stereo tone sounds centred.
        for (int c = 0; c < ch; ++c) s[i * static_cast<size_t>(ch) + static_cast<size_t>(c)] = v;
    }
    return std::make_shared<AudioClip>(std::move(name), sampleRate, ch, std::move(s));
}

}  // namespace platform
