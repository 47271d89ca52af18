#pragma once

// Text held by a token (internal): a name or a string's characters. It is the token's own copy
// (inside it when short, else on the heap) or, for a token read from text, bytes in that
// document's arena, which lasts as long as any of its tokens does.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string_view>

namespace VelmoPlugin::inline Data::inline Json::detail {

class JText {
public:
    JText() noexcept = default;
    explicit JText(std::string_view text) { Assign(text); }
    // Bytes that outlive the token (its document's arena).
    static JText Borrow(std::string_view text) noexcept {
        JText borrowed;
        borrowed.data_ = text.data();
        borrowed.size_ = static_cast<uint32_t>(text.size());
        return borrowed;
    }
    JText(JText&& other) noexcept { Take(other); }
    JText& operator=(JText&& other) noexcept {
        if (this != &other) {
            Release();
            Take(other);
        }
        return *this;
    }
    JText(const JText&) = delete;
    JText& operator=(const JText&) = delete;
    ~JText() { Release(); }

    // An own copy of text (which may be this text itself): short texts inside, longer on the heap.
    void Assign(std::string_view text) {
        if (text.size() > UINT32_MAX) throw std::length_error("JSON text longer than 4 GiB");
        if (text.size() <= kInside) {
            char inside[kInside];
            if (!text.empty()) std::memcpy(inside, text.data(), text.size());
            Release();
            if (!text.empty()) std::memcpy(inside_, inside, text.size());
            data_ = inside_;
            kind_ = Kind::Inside;
        } else {
            char* copy = new char[text.size()];
            std::memcpy(copy, text.data(), text.size());
            Release();
            data_ = copy;
            kind_ = Kind::Heap;
        }
        size_ = static_cast<uint32_t>(text.size());
    }

    std::string_view View() const noexcept { return {data_, size_}; }
    bool OnHeap() const noexcept { return kind_ == Kind::Heap; }

private:
    static constexpr std::size_t kInside = 11;
    enum class Kind : uint8_t { Borrowed, Inside, Heap };

    void Release() noexcept {
        if (kind_ == Kind::Heap) delete[] data_;
    }
    void Take(JText& other) noexcept {
        size_ = other.size_;
        kind_ = other.kind_;
        if (kind_ == Kind::Inside) {
            std::memcpy(inside_, other.inside_, size_);
            data_ = inside_;
        } else {
            data_ = other.data_;
        }
        other.data_ = "";
        other.size_ = 0;
        other.kind_ = Kind::Borrowed;
    }

    const char* data_ = "";
    uint32_t size_ = 0;
    Kind kind_ = Kind::Borrowed;
    char inside_[kInside];
};

}  // namespace VelmoPlugin::inline Data::inline Json::detail
