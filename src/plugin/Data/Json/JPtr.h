#pragma once

// Shared reference to a token. The count lives in the token itself (no separate control block and
// no weak count), so a token can hand out a reference to itself and a parsed document's tokens can
// live side by side in one block of memory. Counting is atomic: a token may be released on another
// thread than the one that made it.

#include <compare>
#include <cstddef>
#include <functional>
#include <type_traits>
#include <utility>

namespace VelmoPlugin::inline Data::inline Json {

class JToken;

namespace detail {
inline void Retain(const JToken* token) noexcept;
inline void Release(const JToken* token) noexcept;
}  // namespace detail

// Tag: take over a reference that the caller already counted.
struct JAdopt {};

template <class T>
class JPtr {
public:
    using element_type = T;

    constexpr JPtr() noexcept = default;
    constexpr JPtr(std::nullptr_t) noexcept {}
    // Another reference to a token that is already shared.
    explicit JPtr(T* token) noexcept : p_(token) {
        if (p_) detail::Retain(p_);
    }
    JPtr(T* token, JAdopt) noexcept : p_(token) {}
    JPtr(const JPtr& other) noexcept : JPtr(other.p_) {}
    JPtr(JPtr&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
    template <class U>
    requires std::is_convertible_v<U*, T*> JPtr(const JPtr<U>& other)
    noexcept : JPtr(other.get()) {}
    template <class U>
    requires std::is_convertible_v<U*, T*> JPtr(JPtr<U>&& other)
    noexcept : p_(other.Detach()) {}
    ~JPtr() {
        if (p_) detail::Release(p_);
    }

    JPtr& operator=(const JPtr& other) noexcept {
        JPtr(other).swap(*this);
        return *this;
    }
    JPtr& operator=(JPtr&& other) noexcept {
        JPtr(std::move(other)).swap(*this);
        return *this;
    }
    template <class U>
    requires std::is_convertible_v<U*, T*> JPtr& operator=(JPtr<U> other) noexcept {
        JPtr(std::move(other)).swap(*this);
        return *this;
    }
    JPtr& operator=(std::nullptr_t) noexcept {
        reset();
        return *this;
    }

    void reset() noexcept { JPtr().swap(*this); }
    void swap(JPtr& other) noexcept { std::swap(p_, other.p_); }
    T* get() const noexcept { return p_; }
    T& operator*() const noexcept { return *p_; }
    T* operator->() const noexcept { return p_; }
    explicit operator bool() const noexcept { return p_ != nullptr; }

    // Gives up the reference without releasing it.
    T* Detach() noexcept { return std::exchange(p_, nullptr); }

private:
    T* p_ = nullptr;
};

template <class T, class U>
bool operator==(const JPtr<T>& a, const JPtr<U>& b) noexcept {
    return a.get() == b.get();
}
template <class T>
bool operator==(const JPtr<T>& a, std::nullptr_t) noexcept {
    return !a;
}
template <class T, class U>
std::strong_ordering operator<=>(const JPtr<T>& a, const JPtr<U>& b) noexcept {
    return std::compare_three_way{}(a.get(), b.get());
}

template <class T, class U>
JPtr<T> static_pointer_cast(const JPtr<U>& token) noexcept {
    return JPtr<T>(static_cast<T*>(token.get()));
}
template <class T, class U>
JPtr<T> static_pointer_cast(JPtr<U>&& token) noexcept {
    return JPtr<T>(static_cast<T*>(token.Detach()), JAdopt{});
}
template <class T, class U>
JPtr<T> dynamic_pointer_cast(const JPtr<U>& token) noexcept {
    return JPtr<T>(dynamic_cast<T*>(token.get()));
}
template <class T, class U>
JPtr<T> const_pointer_cast(const JPtr<U>& token) noexcept {
    return JPtr<T>(const_cast<T*>(token.get()));
}

}  // namespace VelmoPlugin::inline Data::inline Json

template <class T>
struct std::hash<VelmoPlugin::Data::Json::JPtr<T>> {
    std::size_t operator()(const VelmoPlugin::Data::Json::JPtr<T>& token) const noexcept {
        return std::hash<T*>{}(token.get());
    }
};
