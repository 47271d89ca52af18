#pragma once
// A single-producer single-consumer queue of small plain values with a fixed capacity: the one
// way state crosses from the main thread to an audio device's thread. Neither side locks,
// waits or allocates; a full queue refuses the value and the producer tries again later.
#include <atomic>
#include <cstddef>
#include <type_traits>
#include <vector>

namespace platform {

template <class T>
class AudioQueue {
    static_assert(std::is_trivially_copyable_v<T>);

public:
    // Capacity rounded up to a power of two.
    explicit AudioQueue(size_t capacity) {
        size_t c = 2;
        while (c < capacity) c <<= 1;
        items_.resize(c);
        mask_ = c - 1;
    }
    AudioQueue(const AudioQueue&) = delete;
    AudioQueue& operator=(const AudioQueue&) = delete;

    size_t capacity() const { return items_.size(); }

    // Producer.
    bool push(const T& value) {
        const size_t w = pushed_.load(std::memory_order_relaxed);
        if (w - popped_.load(std::memory_order_acquire) >= items_.size()) return false;
        items_[w & mask_] = value;
        pushed_.store(w + 1, std::memory_order_release);
        return true;
    }
    // Values ever pushed; the producer tags what it hands over with this count.
    size_t pushed() const { return pushed_.load(std::memory_order_acquire); }

    // Consumer.
    bool pop(T& out) {
        const size_t r = popped_.load(std::memory_order_relaxed);
        if (r == pushed_.load(std::memory_order_acquire)) return false;
        out = items_[r & mask_];
        popped_.store(r + 1, std::memory_order_release);
        return true;
    }
    // Values ever popped: once this passes a value's tag, the consumer is done with it.
    size_t popped() const { return popped_.load(std::memory_order_acquire); }

    // Only while no consumer runs (the device is closed): drops everything queued.
    void clear() { popped_.store(pushed_.load(std::memory_order_relaxed), std::memory_order_release); }

private:
    std::vector<T> items_;
    size_t mask_ = 1;
    std::atomic<size_t> pushed_{0};
    std::atomic<size_t> popped_{0};
};

}  // namespace platform
