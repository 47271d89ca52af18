#pragma once

// Memory of one parsed document (internal). The reader places the document's tokens side by side
// in a few large blocks instead of one heap allocation each; the blocks go back when the last of
// those tokens is released, whoever holds it and however long after the document's root.

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace VelmoPlugin::inline Data::inline Json::detail {

class JArena {
public:
    // An arena counted as held once by its maker, which gives that up with Drop(1).
    static JArena* Create(std::size_t firstBlock);

    JArena(const JArena&) = delete;
    JArena& operator=(const JArena&) = delete;

    // Room for one token; only its maker allocates, and only while it is reading.
    void* Allocate(std::size_t size) {
        size = (size + kAlign - 1) & ~(kAlign - 1);
        if (static_cast<std::size_t>(limit_ - cursor_) < size) Grow(size);
        void* at = cursor_;
        cursor_ += size;
        live_.store(live_.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
        return at;
    }

    // `count` of its tokens are gone; the last one frees the arena.
    void Drop(std::size_t count) noexcept {
        if (live_.load(std::memory_order_acquire) == count || live_.fetch_sub(count, std::memory_order_acq_rel) == count)
            Free();
    }

private:
    static constexpr std::size_t kAlign = alignof(std::max_align_t);
    struct Block {
        Block* next;
        std::size_t size;
    };

    JArena() = default;
    ~JArena() = default;
    void Grow(std::size_t size);
    void Free() noexcept;

    Block* blocks_ = nullptr;
    char* cursor_ = nullptr;
    char* limit_ = nullptr;
    std::size_t nextSize_ = 0;
    std::atomic<std::size_t> live_{1};
};

}  // namespace VelmoPlugin::inline Data::inline Json::detail
