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
    JText() noexcept { SetFar("", 0, Kind::Borrowed); }
    explicit JText(std::string_view text) : JText() { Assign(text); }
    // Bytes that outlive the token (its document's arena).
    static JText Borrow(std::string_view text) noexcept {
        JText borrowed;
        borrowed.SetFar(text.data(), text.size(), Kind::Borrowed);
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
            if (!text.empty()) std::memcpy(bytes_, inside, text.size());
            kind_ = Kind::Inside;
            insideSize_ = static_cast<uint8_t>(text.size());
        } else {
            char* copy = new char[text.size()];
            std::memcpy(copy, text.data(), text.size());
            Release();
            SetFar(copy, text.size(), Kind::Heap);
        }
    }

    std::string_view View() const noexcept {
        if (kind_ == Kind::Inside) return {bytes_, insideSize_};
        const char* data;
        uint32_t size;
        std::memcpy(&data, bytes_, sizeof(data));
        std::memcpy(&size, bytes_ + sizeof(data), sizeof(size));
        return {data, size};
    }
    bool OnHeap() const noexcept { return kind_ == Kind::Heap; }

private:
    // The bytes hold a pointer and a size, or up to 12 characters of the text itself.
    static constexpr std::size_t kInside = sizeof(const char*) + sizeof(uint32_t);
    enum class Kind : uint8_t { Borrowed, Inside, Heap };

    void SetFar(const char* data, std::size_t size, Kind kind) noexcept {
        const auto size32 = static_cast<uint32_t>(size);
        std::memcpy(bytes_, &data, sizeof(data));
        std::memcpy(bytes_ + sizeof(data), &size32, sizeof(size32));
        kind_ = kind;
    }
    void Release() noexcept {
        if (kind_ == Kind::Heap) delete[] View().data();
    }
    void Take(JText& other) noexcept {
        std::memcpy(bytes_, other.bytes_, kInside);
        kind_ = other.kind_;
        insideSize_ = other.insideSize_;
        other.SetFar("", 0, Kind::Borrowed);
    }

    alignas(const char*) char bytes_[kInside];
    Kind kind_;
    uint8_t insideSize_ = 0;
};

}  // namespace VelmoPlugin::inline Data::inline Json::detail
