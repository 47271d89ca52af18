#pragma once
// Helpers for the audio tests: WAV bytes written by hand and a device that keeps what it gets.
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioRenderer.h"

namespace audiotest {

inline void put16(std::vector<unsigned char>& b, uint16_t v) {
    b.push_back(static_cast<unsigned char>(v & 0xFF));
    b.push_back(static_cast<unsigned char>(v >> 8));
}
inline void put32(std::vector<unsigned char>& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<unsigned char>((v >> (8 * i)) & 0xFF));
}
inline void putTag(std::vector<unsigned char>& b, const char* tag) { b.insert(b.end(), tag, tag + 4); }

struct WavLayout {
    uint16_t format = 1;  // 1 PCM, 3 float
    uint16_t channels = 1;
    uint32_t rate = 48000;
    uint16_t bits = 16;
    bool withFormat = true;
    bool withData = true;
    bool extraChunk = false;  // a "LIST" chunk with an odd size before the data
};

// A WAV file of `samples` (interleaved, in [-1, 1]) in the given layout.
inline std::vector<unsigned char> makeWav(const std::vector<float>& samples, const WavLayout& l = {}) {
    std::vector<unsigned char> body;
    if (l.withFormat) {
        putTag(body, "fmt ");
        put32(body, 16);
        put16(body, l.format);
        put16(body, l.channels);
        put32(body, l.rate);
        put32(body, l.rate * l.channels * (l.bits / 8u));
        put16(body, static_cast<uint16_t>(l.channels * (l.bits / 8u)));
        put16(body, l.bits);
    }
    if (l.extraChunk) {
        putTag(body, "LIST");
        put32(body, 3);
        body.insert(body.end(), {'a', 'b', 'c', 0});  // 3 bytes and the pad byte
    }
    if (l.withData) {
        std::vector<unsigned char> data;
        for (float s : samples) {
            if (l.bits == 16) {
                put16(data, static_cast<uint16_t>(static_cast<int16_t>(std::lround(s * 32767.0f))));
            } else if (l.bits == 32) {
                uint32_t raw;
                std::memcpy(&raw, &s, 4);
                put32(data, raw);
            } else {
                data.push_back(static_cast<unsigned char>(128 + s * 127));
            }
        }
        putTag(body, "data");
        put32(body, static_cast<uint32_t>(data.size()));
        body.insert(body.end(), data.begin(), data.end());
    }
    std::vector<unsigned char> file;
    putTag(file, "RIFF");
    put32(file, static_cast<uint32_t>(body.size() + 4));
    putTag(file, "WAVE");
    file.insert(file.end(), body.begin(), body.end());
    return file;
}

inline std::filesystem::path writeFile(const std::string& name, const std::vector<unsigned char>& bytes) {
    // One folder per test process: the suite's processes run at once and write the same names.
    auto dir = std::filesystem::temp_directory_path() / ("runaway_audio_tests-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    auto path = dir / name;
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
}

// A device without a thread: renders frame time × rate frames at the end of every frame, on the
// main thread, and keeps them.
class CaptureDevice : public platform::AudioDevice {
public:
    explicit CaptureDevice(int rate = 48000, std::vector<float>* sink = nullptr)
        : rate_(rate), sink_(sink), clock_(rate) {}
    int sampleRate() const override { return rate_; }
    bool open(platform::AudioRenderer& renderer) override {
        renderer_ = &renderer;
        return true;
    }
    void close() override { renderer_ = nullptr; }
    void frameEnd(double seconds) override {
        const size_t n = clock_.advance(seconds);
        const size_t at = sink_->size();
        sink_->resize(at + n * 2);
        renderer_->render(sink_->data() + at, n);
    }

private:
    int rate_;
    std::vector<float>* sink_;
    platform::FrameClock clock_;
    platform::AudioRenderer* renderer_ = nullptr;
};

// A device that renders only when the test pulls, as a device thread would, whatever the frames do.
class PullDevice : public platform::AudioDevice {
public:
    explicit PullDevice(int rate = 48000) : rate_(rate) {}
    int sampleRate() const override { return rate_; }
    bool open(platform::AudioRenderer& renderer) override {
        renderer_ = &renderer;
        return true;
    }
    void close() override { renderer_ = nullptr; }
    std::vector<float> pull(size_t frames) {
        std::vector<float> out(frames * 2);
        renderer_->render(out.data(), frames);
        return out;
    }

private:
    int rate_;
    platform::AudioRenderer* renderer_ = nullptr;
};

}  // namespace audiotest
