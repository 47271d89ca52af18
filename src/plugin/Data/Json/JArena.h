#pragma once

// Memory of one parsed document (internal). The reader places the document's tokens side by side
// in a few large blocks instead of one heap allocation each; the blocks go back when the last of
// those tokens is released, whoever holds it and however long after the document's root.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace VelmoPlugin::inline Data::inline Json::detail {

class JArena {
public:
    // An arena counted as held once by its maker, which gives that up with Drop(1).
    static JArena* Create(std::size_t firstBlock);

    JArena(const JArena&) = delete;
    JArena& operator=(const JArena&) = delete;

    // Room for one token, counted until the token is dropped. Only its maker allocates, and only
    // while it is reading (Open).
    void* AllocateToken(std::size_t size, std::size_t align) {
        live_.store(live_.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
        return AllocateBytes(size, align);
    }
    // Room for a container's storage or a text, which go with the arena (align: a power of two up
    // to alignof(std::max_align_t)).
    void* AllocateBytes(std::size_t size, std::size_t align) {
        auto at = (reinterpret_cast<std::uintptr_t>(cursor_) + align - 1) & ~(align - 1);
        if (at + size > reinterpret_cast<std::uintptr_t>(limit_)) {
            Grow(size);
            at = reinterpret_cast<std::uintptr_t>(cursor_);
        }
        cursor_ = reinterpret_cast<char*>(at + size);
        return reinterpret_cast<void*>(at);
    }
    bool Open() const noexcept { return open_; }
    // Reading is done: what containers need from now on comes from the heap.
    void Close() noexcept { open_ = false; }
    bool Holds(const void* p) const noexcept {
        const auto* at = static_cast<const char*>(p);
        return (at >= reinterpret_cast<const char*>(blocks_) && at < limit_) || HoldsInOlderBlock(at);
    }

    // `count` of its tokens are gone; the last one frees the arena.
    void Drop(std::size_t count) noexcept {
        if (live_.load(std::memory_order_acquire) == count ||
            live_.fetch_sub(count, std::memory_order_acq_rel) == count)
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
    bool HoldsInOlderBlock(const char* at) const noexcept;
    void Free() noexcept;

    Block* blocks_ = nullptr;
    char* cursor_ = nullptr;
    char* limit_ = nullptr;
    std::size_t nextSize_ = 0;
    bool open_ = true;
    std::atomic<std::size_t> live_{1};
};

// Container storage: from the arena while its document is read, else from the heap.
template <class T>
class JAllocator {
public:
    using value_type = T;

    JAllocator() noexcept = default;
    explicit JAllocator(JArena* arena) noexcept : arena_(arena) {}
    template <class U>
    JAllocator(const JAllocator<U>& other) noexcept : arena_(other.arena_) {}

    T* allocate(std::size_t count) {
        if (arena_ && arena_->Open()) return static_cast<T*>(arena_->AllocateBytes(count * sizeof(T), alignof(T)));
        return std::allocator<T>().allocate(count);
    }
    void deallocate(T* p, std::size_t count) noexcept {
        if (!arena_ || !arena_->Holds(p)) std::allocator<T>().deallocate(p, count);
    }
    friend bool operator==(const JAllocator& a, const JAllocator& b) noexcept { return a.arena_ == b.arena_; }

private:
    template <class U>
    friend class JAllocator;
    JArena* arena_ = nullptr;
};

}  // namespace VelmoPlugin::inline Data::inline Json::detail
