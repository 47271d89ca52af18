/*
 * Keeps two frame counters that only grow, and masks them only to find a place in the storage, so
 * a full ring and an empty one never look alike. Each side loads its own counter relaxed and the
 * other's with acquire, copies in at most two pieces around the end of the storage, then stores
 * its own counter.
 */
#include "platform/audio/AudioRing.h"

#include <algorithm>
#include <cstring>

namespace platform {

namespace {
size_t roundUpPow2(size_t n) {
    size_t p = 1;
    while (p < n) p <<= 1;
    return p;
}
}  // namespace

AudioRing::AudioRing(size_t capacityFrames)
    : capacity_(roundUpPow2(std::max<size_t>(capacityFrames, 16))), mask_(capacity_ - 1) {
    data_.assign(capacity_ * kChannels, 0.0f);
}

size_t AudioRing::available() const {
    return writeIndex_.load(std::memory_order_acquire) - readIndex_.load(std::memory_order_acquire);
}

size_t AudioRing::write(const float* in, size_t frames) {
    const size_t w = writeIndex_.load(std::memory_order_relaxed);
    const size_t r = readIndex_.load(std::memory_order_acquire);
    // The unsigned difference w - r is the fill. With capacity 16, w = 30 and r = 20, 10 frames
    // are held and 6 fit; start is 14, so 2 go at the end and 4 at the front.
    const size_t n = std::min(frames, capacity_ - (w - r));
    const size_t start = w & mask_;
    const size_t first = std::min(n, capacity_ - start);
    std::memcpy(&data_[start * kChannels], in, first * kChannels * sizeof(float));
    if (n > first) std::memcpy(&data_[0], in + first * kChannels, (n - first) * kChannels * sizeof(float));
    // Stored after the copies, with release, so a reader that sees the new count also sees the
    // samples.
    writeIndex_.store(w + n, std::memory_order_release);
    return n;
}

size_t AudioRing::read(float* out, size_t frames) {
    const size_t r = readIndex_.load(std::memory_order_relaxed);
    const size_t w = writeIndex_.load(std::memory_order_acquire);
    const size_t n = std::min(frames, w - r);
    const size_t start = r & mask_;
    const size_t first = std::min(n, capacity_ - start);
    std::memcpy(out, &data_[start * kChannels], first * kChannels * sizeof(float));
    if (n > first) std::memcpy(out + first * kChannels, &data_[0], (n - first) * kChannels * sizeof(float));
    readIndex_.store(r + n, std::memory_order_release);
    return n;
}

size_t AudioRing::skip(size_t frames) {
    const size_t r = readIndex_.load(std::memory_order_relaxed);
    const size_t w = writeIndex_.load(std::memory_order_acquire);
    const size_t n = std::min(frames, w - r);
    readIndex_.store(r + n, std::memory_order_release);
    return n;
}

}  // namespace platform
