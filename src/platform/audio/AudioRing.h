#pragma once
// The one boundary between the mixer (main thread) and an audio device's callback thread: a
// single-producer single-consumer ring of interleaved stereo float frames. The main thread only
// writes, the device only reads; the two indices are atomics, so neither side ever locks or
// allocates. Everything else of the mixer (sources, clips, positions) stays on the main thread.
#include <atomic>
#include <cstddef>
#include <vector>

namespace platform {

class AudioRing {
public:
    static constexpr size_t kChannels = 2;

    // Capacity in frames, rounded up to a power of two.
    explicit AudioRing(size_t capacityFrames = 8192);
    AudioRing(const AudioRing&) = delete;
    AudioRing& operator=(const AudioRing&) = delete;

    size_t capacity() const { return capacity_; }
    // Frames written and not yet read. Exact on either thread for its own side.
    size_t available() const;
    size_t freeSpace() const { return capacity_ - available(); }

    // Producer: copies up to `frames` frames, returns how many fitted.
    size_t write(const float* interleaved, size_t frames);
    // Consumer: copies up to `frames` frames into `out`, returns how many there were; the rest of
    // `out` is left untouched (a device fills it with silence).
    size_t read(float* out, size_t frames);
    // Consumer: drops up to `frames` frames.
    size_t skip(size_t frames);

private:
    std::vector<float> data_;
    size_t capacity_;
    size_t mask_;
    std::atomic<size_t> writeIndex_{0};  // frames ever written
    std::atomic<size_t> readIndex_{0};   // frames ever read
};

}  // namespace platform
