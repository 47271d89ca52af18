#include "plugin/Data/Json/JArena.h"

#include <algorithm>
#include <new>

namespace VelmoPlugin::inline Data::inline Json::detail {
namespace {

// The first block is sized from the text; each later one doubles, so that even a very large
// document has few blocks (containers look their storage up among them when they are released).
constexpr std::size_t kMinBlock = 4096;
constexpr std::size_t kMaxFirstBlock = std::size_t{4} << 20;
constexpr std::size_t kMaxBlock = std::size_t{256} << 20;

}  // namespace

JArena* JArena::Create(std::size_t firstBlock) {
    auto* arena = new JArena();
    arena->nextSize_ = std::clamp(firstBlock, kMinBlock, kMaxFirstBlock);
    return arena;
}

void JArena::Grow(std::size_t size) {
    const std::size_t header = (sizeof(Block) + kAlign - 1) & ~(kAlign - 1);
    const std::size_t room = std::max(nextSize_, size + header);
    auto* block = static_cast<Block*>(::operator new(room));
    block->next = blocks_;
    block->size = room;
    blocks_ = block;
    cursor_ = reinterpret_cast<char*>(block) + header;
    limit_ = reinterpret_cast<char*>(block) + room;
    nextSize_ = std::min(nextSize_ * 2, kMaxBlock);
}

bool JArena::HoldsInOlderBlock(const char* at) const noexcept {
    for (const Block* block = blocks_ ? blocks_->next : nullptr; block; block = block->next) {
        const auto* start = reinterpret_cast<const char*>(block);
        if (at >= start && at < start + block->size) return true;
    }
    return false;
}

void JArena::Free() noexcept {
    for (Block* block = blocks_; block;) {
        Block* next = block->next;
        ::operator delete(block, block->size);
        block = next;
    }
    delete this;
}

}  // namespace VelmoPlugin::inline Data::inline Json::detail
